#!/usr/bin/env python3
"""Generates the stand-in game's native handlers from the native lists.

  gen_handlers.py game NATIVES_TSV TEST_TSV OUT_S OUT_H
      every row of both lists plus filler rows (so that 1200 ids bind), each as a
      handler in the shape the hook's binding recognises, plus the bad shapes;
      OUT_H is the manifest of rows the stand-in and the tests share.
      Options after OUT_H: --external ID=LABEL (repeatable) leaves that row's
      handler to code written elsewhere (global LABEL, in the same shape).
  gen_handlers.py inert COUNT OUT_S
      COUNT handlers of the right shape that only clear their results (a host's
      main module with few handlers).
"""
import sys

BOUND_TARGET = 1200
MIN_FILLERS = 64
MASK = (1 << 64) - 1


def splitmix(x):
    x = (x + 0x9E3779B97F4A7C15) & MASK
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK
    return x ^ (x >> 31)


def read_tsv(path, columns):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) < columns:
                cells += [""] * (columns - len(cells))
            try:
                ident = int(cells[0], 16)
            except ValueError:
                sys.exit(f"{path}:{n}: bad id {cells[0]!r}")
            rows.append([ident] + [c.strip() for c in cells[1:columns]])
    return rows


def result_words(ret):
    if not ret:
        return 0
    if ret[0] == "c":
        return int(ret[1:] or "0")
    return 2 if ret in ("e", "v") else 1


# Handler code. The compare of the argument count is followed by a jump-if-sign to the
# bad-call path, which loads the id first thing. Three prologue forms, as compilers make them.
def handler(label, row, ident, form, inert=False):
    call = [] if inert else [f"movl ${row}, %edx", "call tgNativeCall", "testl %eax, %eax",
                             f"jnz .Lfault_{label}"]
    clear = ["movq 8(%rcx), %rax", "testq %rax, %rax", f"jz .Ldone_{label}", "movq $0, (%rax)",
             "movq $0, 8(%rax)", f".Ldone_{label}:"] if inert else []
    bad = [] if inert else ["call tgNativeBadCall"]
    fault = [] if inert else [f".Lfault_{label}:", "xorl %eax, %eax", "movl %eax, (%rax)"]
    if form == 0:
        pro = ["subq $40, %rsp", ".seh_stackalloc 40", ".seh_endprologue",
               "cmpl $0, 16(%rcx)", f"js .Lbad_{label}"]
        epi = ["addq $40, %rsp", "ret"]
        badp = [f"movabsq $0x{ident:016X}, %rdx"]
    elif form == 1:
        pro = ["pushq %rbx", ".seh_pushreg %rbx", "subq $32, %rsp", ".seh_stackalloc 32",
               ".seh_endprologue", "cmpl $0, 16(%rcx)", "movq %rcx, %rbx",
               ".byte 0x0F, 0x88", f".long .Lbad_{label} - (. + 4)", "movq %rbx, %rcx"]
        epi = ["addq $32, %rsp", "popq %rbx", "ret"]
        badp = [f"movabsq $0x{ident:016X}, %r8", "movq %rbx, %rcx", "movq %r8, %rdx"]
    else:
        pro = ["movq %rbx, 8(%rsp)", ".seh_savereg %rbx, 48", "pushq %rdi", ".seh_pushreg %rdi",
               "subq $32, %rsp", ".seh_stackalloc 32", ".seh_endprologue",
               "cmpl $0, 16(%rcx)", f"js .Lbad_{label}"]
        epi = ["movq 48(%rsp), %rbx", "addq $32, %rsp", "popq %rdi", "ret"]
        badp = [f"movabsq $0x{ident:016X}, %rax", "movq %rax, %rdx"]
    body = pro + call + clear + epi + [f".Lbad_{label}:"] + badp + bad + epi + fault
    return func(label, body)


def func(label, body):
    out = ["\t.p2align 4", f"\t.def {label}; .scl 3; .type 32; .endef", f"\t.seh_proc {label}",
           f"{label}:"]
    out += [l if l.endswith(":") and not l.startswith(".byte") else "\t" + l for l in body]
    out += ["\t.seh_endproc", ""]
    return "\n".join(out)


def nonsign(label, ident):
    # The same test with a signed-less jump (jl): not the handler shape.
    return func(label, ["subq $40, %rsp", ".seh_stackalloc 40", ".seh_endprologue",
                        "cmpl $0, 16(%rcx)", f"jl .Lbad_{label}", "xorl %eax, %eax",
                        "addq $40, %rsp", "ret", "int3", "int3", "int3", "int3",
                        f".Lbad_{label}:", f"movabsq $0x{ident:016X}, %rdx", "xorl %eax, %eax",
                        "addq $40, %rsp", "ret"])


FENCE_PATH = 40  # the fence's id load sits this far before .text


def before_text(label, ident):
    # First function of .text: its short jump-if-sign lands FENCE_PATH bytes before
    # .text, on an id load in the fence section.
    rel = -(FENCE_PATH + 10)
    fn = func(label, ["subq $40, %rsp", ".seh_stackalloc 40", ".seh_endprologue",
                      "cmpl $0, 16(%rcx)", f".byte 0x78, {rel & 0xFF}", "xorl %eax, %eax",
                      "addq $40, %rsp", "ret", "int3", "int3", "int3", "int3"])
    fence = ["\t.section .fence,\"dr\"", "\t.p2align 12", f"\t.space 0x1000 - {FENCE_PATH}",
             f"\t.byte 0x48, 0xBA", f"\t.quad 0x{ident:016X}", "\t.byte 0xC3",
             f"\t.space {FENCE_PATH - 11}", ""]
    return "\t.section .text.tgfirst,\"xr\"\n" + fn + "\n".join(fence)


def c_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def game(natives_tsv, test_tsv, out_s, out_h, external=None):
    external = external or {}
    rows = []  # (id, name, params, returns, kind, handlers, found)
    seen = set()

    def add(ident, name, params, ret, kind, handlers, found, where):
        if ident in seen:
            sys.exit(f"{where}: id 0x{ident:016X} listed twice")
        seen.add(ident)
        rows.append((ident, name, params, ret, kind, handlers, found))

    for ident, name, params, ret, conf in read_tsv(natives_tsv, 5):
        add(ident, name, params, ret, "game", 1, 1, natives_tsv)
    for ident, name, params, ret, kind in read_tsv(test_tsv, 5):
        handlers, found = {"dup2": (2, 2), "dup3": (3, 3), "nonsign": (1, 0),
                              "before_text": (1, 0)}.get(kind, (1, 1))
        if kind not in ("echo", "context", "sleep", "fault", "fault_if", "dup2", "dup3", "world",
                        "nonsign", "before_text"):
            sys.exit(f"{test_tsv}: unknown kind {kind!r}")
        add(ident, name, params, ret, kind, handlers, found, test_tsv)
    bound = sum(1 for r in rows if r[6] == 1)
    fillers = max(MIN_FILLERS, BOUND_TARGET - bound)
    n = 0
    while fillers:
        n += 1
        ident = splitmix(0x7E57F111E5000000 + n)
        if ident in seen or ident == 0:
            continue
        add(ident, f"TEST_FILLER_{n:04d}", "", "i", "filler", 1, 1, "filler")
        fillers -= 1

    asm = ["# Generated by gen_handlers.py: the stand-in game's native handlers.", "\t.text", ""]
    label_n = 0
    tail = []
    for i, (ident, name, params, ret, kind, handlers, found) in enumerate(rows):
        for _ in range(handlers):
            label = f"tgh_{label_n}"
            label_n += 1
            if ident in external:
                continue
            if kind == "nonsign":
                asm.append(nonsign(label, ident))
            elif kind == "before_text":
                tail.append(before_text(label, ident))
            else:
                asm.append(handler(label, i, ident, label_n % 3 if i else 0))
    # Each row's handler address, read by the game's scripts at every call.
    table = ["\t.data", "\t.p2align 3", "\t.globl tgHandlerAddrs", "tgHandlerAddrs:"]
    label_n = 0
    for ident, name, params, ret, kind, handlers, found in rows:
        table.append(f"\t.quad {external.get(ident, f'tgh_{label_n}')}")
        label_n += handlers
    asm += table + [""] + tail
    with open(out_s, "w", encoding="utf-8") as f:
        f.write("\n".join(asm) + "\n")

    h = ["// Generated by gen_handlers.py: the rows of the stand-in game's native handlers.",
         "#pragma once", "#include <cstdint>", "", "namespace tgmanifest {", "",
         "struct Row {", "  uint64_t id;", "  const char* name;", "  const char* params;",
         "  const char* returns;", "  int resultWords;",
         "  const char* kind;      // game, filler or a test kind",
         "  int handlers;          // functions carrying this id",
         "  int found;             // functions the binding recognises with this id (1 binds it)",
         "};", "", "inline constexpr Row kRows[] = {"]
    for ident, name, params, ret, kind, handlers, found in rows:
        h.append(f"    {{0x{ident:016X}ull, {c_str(name)}, {c_str(params)}, {c_str(ret)}, "
                 f"{result_words(ret)}, {c_str(kind)}, {handlers}, {found}}},")
    h += ["};", "inline constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);",
          f"inline constexpr int kHandlerCount = {label_n};",
          f"inline constexpr int kBoundCount = {sum(1 for r in rows if r[6] == 1)};",
          f"inline constexpr int kFenceOffset = {FENCE_PATH};  // before .text, the bad jump's target",
          "", "}  // namespace tgmanifest", ""]
    with open(out_h, "w", encoding="utf-8") as f:
        f.write("\n".join(h))


def inert(count, out_s):
    asm = ["# Generated by gen_handlers.py: handlers that only clear their results.", "\t.text", ""]
    for n in range(count):
        asm.append(handler(f"stubh_{n}", 0, splitmix(0x1A4B57B000000000 + n), n % 3, inert=True))
    with open(out_s, "w", encoding="utf-8") as f:
        f.write("\n".join(asm) + "\n")


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "game":
        game(*sys.argv[2:])
    elif len(sys.argv) > 6 and sys.argv[1] == "game" and len(sys.argv) % 2 == 0 and \
            all(a == "--external" for a in sys.argv[6::2]):
        ext = {}
        for item in sys.argv[7::2]:
            ident, _, label = item.partition("=")
            ext[int(ident, 16)] = label
        game(*sys.argv[2:6], external=ext)
    elif len(sys.argv) == 4 and sys.argv[1] == "inert":
        inert(int(sys.argv[2]), sys.argv[3])
    else:
        sys.exit(__doc__)
