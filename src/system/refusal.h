// What a refused service stands for: a critical error met on the way, a sharing or lock conflict,
// or the service's own error code. One function a service, called right after it with what it
// returned and the call of the step it serves: it fails that step with the failure, or returns
// when the service did what it was asked.
#pragma once
#include "system/failure.h"
#include "system/services.h"

namespace refusal {

// The file and directory services read the record of a critical error first: a critical error met
// on the way fails the step whatever the service returned. The handler answers the kernel Fail or
// Ignore, and a kernel may retry a failed call and then report success, so only the record tells.

// 3D00h. An open refused for a reason DOS does not name is "File not found".
void open(dos::Result r, const void* step_call);
// 3Fh and 3Eh: "Permission denied" on a conflict, else "Path/File access error".
void read(dos::Result r, const void* step_call);
void close(dos::Result r, const void* step_call);
// 4Eh: true when the search found an entry; finding none is no failure.
bool find(dos::Result r, const void* step_call);
// 41h.
void remove(dos::Result r, const void* step_call);
// 36h and 47h: an invalid current drive or directory is "Device unavailable".
void drive(bool present, const void* step_call);
void directory(dos::Result r, const void* step_call);

// 4Ah, after the second try where DOS said how much it could give: too little again is
// short_failure; error 7 means DOS's memory records are destroyed, anything else that the block
// itself is wrong.
void resize(dos::ResizeResult r, Failure short_failure, const void* step_call);
// 4B00h: too little memory for the interpreter, or none to be found.
void exec(dos::Result r, const void* step_call);

}  // namespace refusal
