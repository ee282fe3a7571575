// The C++ code is assembled as 16-bit code, so that its calls push a 2-byte return address and its
// returns pop one: g++ -m16 makes each call and return 32-bit (a 6-byte call, a 2-byte return).
// The directive comes first in the link's one assembly file (-flto-partition=one), before any
// function. A return address's size shows only to a function that takes arguments on the stack, and
// none does (-mregparm=3: at most three, in registers); the image check tests/image/stack_depth.py
// finds any 32-bit call left and any read of the stack above a return address.
asm(".code16");
