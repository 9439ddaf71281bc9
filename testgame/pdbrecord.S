# A debug directory entry with a CodeView (RSDS) record naming the game's PDB.
# pe_patch.py --debug-record points the image's debug data directory at it.
	.section .rdata,"dr"
	.p2align 2
tgDebugEntry:
	.long 0                       # Characteristics
	.long 0x6AF783D4              # TimeDateStamp
	.short 0, 0                   # version
	.long 2                       # CodeView
	.long .Lrsds_end - .Lrsds     # SizeOfData
	.rva .Lrsds                   # AddressOfRawData
	.long 0                       # PointerToRawData, set after linking
.Lrsds:
	.ascii "RSDS"
	.byte 0x54, 0x37, 0xC0, 0xDE, 0xB1, 0xD0, 0xE5, 0x7A
	.byte 0x9A, 0x6E, 0x5C, 0x4B, 0x3D, 0x2E, 0x1F, 0x00
	.long 1                       # age
	.asciz "D:\\build\\game_scarlett_master.pdb"
.Lrsds_end:
