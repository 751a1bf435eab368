/* The installer's capsule header (installer/elf_sections.cpp) in a loaded segment of its own, after every
   other: the builder moves that segment to the end of its copy of the engine and makes it cover the capsule
   and the rest of the file, which the kernel then maps with the program. On a page of its own, so that
   nothing of the engine's shares it. */
SECTIONS
{
  . = ALIGN(CONSTANT (MAXPAGESIZE));
  .capsule : { KEEP (*(.capsule)) }
}
INSERT AFTER .bss;
