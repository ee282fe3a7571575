// Resizing the program's memory block.
#include "system/memory.h"

#include "system/refusal.h"
#include "system/services.h"
#include "system/trap.h"
#include "system/sections.h"

namespace memory {
namespace {

uint16_t block_size;  // paragraphs the block holds now

// Error 8: ask once more for the largest size DOS reported.
STEP void resize(uint16_t paragraphs, Failure short_failure) {
    dos::ResizeResult r = dos::resize(paragraphs);
    if (r.failed && r.error == 8) {
        paragraphs = r.largest;
        r = dos::resize(paragraphs);
    }
    refusal::resize(r, short_failure, trap::step_call());
    block_size = paragraphs;
}

// The transient buffers are used after start-up and after every command line: the block must hold
// the whole image then.
STEP void hold_whole_image() {
    if (block_size < dos::image_paragraphs()) trap::fail_step(Failure::out_of_memory);
}

}  // namespace

START_UP void shrink_at_start() {
    resize(dos::image_paragraphs(), Failure::memory_arena_error);
    hold_whole_image();
}

// The block holds the whole image before every command line (start-up and each take-back make
// sure of it), so what it gives back is the transient part, and taking that back again is growing
// to the whole image.
void give_back() { resize(dos::resident_paragraphs(), Failure::out_of_memory); }

void take_back() {
    resize(dos::image_paragraphs(), Failure::out_of_memory);
    hold_whole_image();
}

}  // namespace memory
