# Room for the game's TLS block in the image's TLS template: every thread gets
# its copy in the slot of this image's TLS index.
	.section .tls$TGB,"dw"
	.globl tgTlsBlock
tgTlsBlock:
	.space 0x1600
