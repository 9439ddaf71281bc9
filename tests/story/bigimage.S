# Makes this test program a game-sized image (64 MiB and more), so that the
# hook takes it for the game.
	.section .bigspace,"bw"
	.space 0x4100000
