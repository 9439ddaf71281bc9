# An import descriptor naming GameInput.dll, in read-only data, that the
# loader never sees (the import directory doesn't list it).
        .section .rdata,"dr"
        .p2align 3
tgNameOnlyNames:
        .quad 0
        .quad 0
tgNameOnlyDescriptor:
        .rva tgNameOnlyNames            # name table
        .long 0                         # time stamp
        .long 0                         # forwarder chain
        .rva tgNameOnlyLibrary          # library name
        .rva tgGameInputNameOnlyIat     # address table
tgNameOnlyLibrary:
        .asciz "GameInput.dll"

        .data
        .p2align 3
        .globl tgGameInputNameOnlyIat
tgGameInputNameOnlyIat:
        .quad 0
        .quad 0
