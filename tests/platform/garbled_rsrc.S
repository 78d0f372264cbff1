/* A resource section whose second entry claims a header larger than
   the section. */
    .section .rsrc,"aR",@progbits
    .balign 4
    .long 0, 32, 0xFFFF, 0xFFFF, 0, 0, 0, 0
    .long 16, 0x7FFFFFF0, 0x0006FFFF, 0x0007FFFF
    .section .note.GNU-stack,"",@progbits
