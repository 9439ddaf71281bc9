# Makes a host's main module large (68 MiB, uninitialised) without being the game.
	.section .stubspace,"bw"
	.space 0x4400000
