# Building DOS .COM programs with the machine's own g++ in 16-bit mode: no C or C++ runtime.

# -Oz and the passes turned off after it were each measured to make QUORBEL.COM smaller (the last
# four once the calls were 16-bit, below, which changed what the others cost). The link
# makes one assembly file, which src/system/dos/near_calls.cpp opens with 16-bit calls.
set(DOS_CXX_FLAGS
    -Oz -flto -fomit-frame-pointer -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-pic -fno-stack-protector -fcf-protection=none -mgeneral-regs-only -fno-threadsafe-statics
    -nostdlib -mregparm=3 -flto-partition=one -fno-tree-loop-distribute-patterns -ffunction-sections
    -fdata-sections -fno-jump-tables
    -mpreferred-stack-boundary=2 -malign-data=abi -fno-shrink-wrap -fno-tree-vrp -fno-code-hoisting
    -fno-move-loop-invariants -fno-caller-saves -fno-tree-pre -fno-thread-jumps -fno-tree-loop-im
    -fno-guess-branch-probability -fno-if-conversion -fno-ssa-phiopt -fno-tree-loop-ivcanon
    -fno-tree-dominator-opts -fno-ivopts -fno-tree-fre -fno-forward-propagate
    -Wall -Wextra -Werror -std=c++17)

# add_dos_com(NAME SOURCES ... LINKER_SCRIPT file BUDGET bytes [INCLUDES dirs] [FILE name] [MAP name])
# makes build/NAME.COM (or build/FILE), flat at 100h, and a map file of where its bytes go
# (build/NAME.map, or build/MAP).
function(add_dos_com name)
    cmake_parse_arguments(ARG "" "LINKER_SCRIPT;BUDGET;FILE;MAP" "SOURCES;INCLUDES" ${ARGN})
    if(NOT ARG_MAP)
        set(ARG_MAP ${name}.map)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${ARG_INCLUDES})
    target_compile_options(${name} PRIVATE -m16 -march=i386
        $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}>)
    # The C++ flags go to the link too: with -flto the code is generated there.
    target_link_options(${name} PRIVATE
        -m16 -march=i386 ${DOS_CXX_FLAGS} -static -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--no-undefined
        -Wl,-T,${ARG_LINKER_SCRIPT} -Wl,--defsym=size_budget=${ARG_BUDGET}
        -Wl,-Map,${CMAKE_BINARY_DIR}/${ARG_MAP})
    # The linker script writes the flat binary itself, so the linker's output is the .COM file.
    # g++ links even a program of assembly sources alone, for the flags above.
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${ARG_LINKER_SCRIPT} LINKER_LANGUAGE CXX
        SUFFIX .COM RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    if(ARG_FILE)
        get_filename_component(stem ${ARG_FILE} NAME_WE)
        get_filename_component(suffix ${ARG_FILE} LAST_EXT)
        set_target_properties(${name} PROPERTIES OUTPUT_NAME ${stem} SUFFIX ${suffix})
    endif()
endfunction()
