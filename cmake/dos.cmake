# Building DOS .COM programs with the machine's own g++ in 16-bit mode: no C or C++ runtime.

# -Oz and the passes turned off after it were each measured to make QUORBEL.COM smaller.
set(DOS_CXX_FLAGS
    -Oz -flto -fomit-frame-pointer -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-pic -fno-stack-protector -fcf-protection=none -mgeneral-regs-only -fno-threadsafe-statics
    -nostdlib -mregparm=3 -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections -fno-jump-tables
    -mpreferred-stack-boundary=2 -malign-data=abi -fno-shrink-wrap -fno-tree-vrp -fno-code-hoisting
    -fno-move-loop-invariants -fno-caller-saves -fno-tree-pre
    -Wall -Wextra -Werror -std=c++17)

# add_dos_com(NAME SOURCES ... LINKER_SCRIPT file BUDGET bytes [INCLUDES dirs])
# makes build/NAME.COM, flat at 100h, and a map file of where its bytes go.
function(add_dos_com name)
    cmake_parse_arguments(ARG "" "LINKER_SCRIPT;BUDGET" "SOURCES;INCLUDES" ${ARGN})
    set(target ${name}.elf)
    add_executable(${target} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${ARG_INCLUDES})
    target_compile_options(${target} PRIVATE -m16 -march=i386
        $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}>)
    target_compile_definitions(${target} PRIVATE QUORBEL_DOS=1)
    target_link_options(${target} PRIVATE
        -m16 -march=i386 ${DOS_CXX_FLAGS} -nostdlib -static -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--no-undefined
        -Wl,-T,${ARG_LINKER_SCRIPT} -Wl,--defsym=size_budget=${ARG_BUDGET}
        -Wl,-Map,${CMAKE_BINARY_DIR}/${name}.map)
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${ARG_LINKER_SCRIPT}
        OUTPUT_NAME ${name}.bin RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/elf)
    # The linker script writes a flat binary; the ELF tools see it only as a file to copy.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/elf/${name}.bin ${CMAKE_BINARY_DIR}/${name}.COM)
    add_custom_target(${name} ALL DEPENDS ${target})
endfunction()
