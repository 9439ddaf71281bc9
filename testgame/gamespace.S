# The game's fixed-address space: RVA 0x1000 up to 0x0AC00000, uninitialised,
# writable and executable. The stand-in writes its fixed code and data here at start.
	.section .game,"bwx"
	.globl tgGameSpace
tgGameSpace:
	.space 0x0AC00000 - 0x1000
