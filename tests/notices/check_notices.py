#!/usr/bin/env python3
"""Checks every notice format of the menu against the notice rule. Prints each
call that breaks it as file:line and exits 1 when there is one.

A notice is a warning when its English format holds one of the failure phrases
of core/log.cpp, and warnings are dropped while Warning & Error Notifications
is off (the default). So:
- the format of every util::notify / toast call is English text the source
  holds (string literals, a choice of them, or a named constant of them),
  never a translated or built text: the flag is decided on it in every
  language. An English text passed through "%s" is passed as the format.
- every format that holds a failure phrase is named in notice_formats.txt
  with what it is: a failure (notify or toast: kept from the screen while the
  row is off), or the result of what the player pressed or advice about
  their game (notifyResult or toastResult: shown with the defaults). The
  Unsaved calls (the player's work not kept) show always and may carry
  either.
- the table names no format that the sources no longer hold."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "notice_formats.txt")
KINDS = {"failure", "result", "advice"}
HIDDEN = {"notify", "toast"}        # a warning is dropped while the row is off
SHOWN = {"notifyResult", "toastResult"}
ALWAYS = {"notifyUnsaved", "toastUnsaved"}
CALL = re.compile(r"\butil::(notify|toast|notifyUnsaved|toastUnsaved|notifyResult|toastResult)\s*\(")
SOURCES = (".h", ".cpp")
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def phrases(repo):
    """The failure phrases, as core/log.cpp lists them."""
    with open(os.path.join(repo, "menu", "src", "core", "log.cpp"), encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"kFailurePhrases\[\]\s*=\s*\{(.*?)\};", text, re.S)
    return [unquote(s) for s in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1))] if m else []


def unquote(body):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), body)


def is_failure(text, table):
    low = "".join(c.lower() if "A" <= c <= "Z" else c for c in text)
    return any(p in low for p in table)


def blank_comments(s):
    """The source with its comments blanked (lines kept), string and char
    literals left as they are."""
    out, i, n = [], 0, len(s)
    while i < n:
        if s.startswith("//", i):
            j = s.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
        elif s.startswith("/*", i):
            j = s.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", s[i:j]))
        elif s[i] in "\"'":
            j = literal_end(s, i)
            out.append(s[i:j])
        else:
            j = i + 1
            out.append(s[i])
        i = j
    return "".join(out)


def literal_end(s, i):
    q, j = s[i], i + 1
    while j < len(s) and s[j] != q:
        j += 2 if s[j] == "\\" else 1
    return j + 1


def tokens(expr):
    """C++ tokens: ("str", text) for string literals, ("id", name), ("op", c)."""
    out, i, n = [], 0, len(expr)
    while i < n:
        c = expr[i]
        if c.isspace():
            i += 1
        elif c == '"':
            j = literal_end(expr, i)
            out.append(("str", unquote(expr[i + 1:j - 1])))
            i = j
        elif c == "'":
            j = literal_end(expr, i)
            out.append(("chr", expr[i:j]))
            i = j
        elif c.isalnum() or c == "_":
            j = i
            while j < n and (expr[j].isalnum() or expr[j] in "_"):
                j += 1
            out.append(("id", expr[i:j]))
            i = j
        elif expr.startswith("::", i):
            out.append(("op", "::"))
            i += 2
        else:
            out.append(("op", c))
            i += 1
    return out


def split_args(s, start):
    """The arguments of the call whose '(' ends just before start, and the
    index after its ')'."""
    args, depth, i, begin = [], 0, start, start
    while i < len(s):
        c = s[i]
        if c in "\"'":
            i = literal_end(s, i)
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append(s[begin:i])
                return args, i + 1
            depth -= 1
        elif c == "," and depth == 0:
            args.append(s[begin:i])
            begin = i + 1
        i += 1
    args.append(s[begin:])
    return args, len(s)


def texts(toks, consts):
    """The English texts an expression can give: literals (joined when they
    stand side by side), the branches of ?:, a named constant of the file.
    None when it is anything else (a translation, a call, a variable)."""
    toks = [t for t in toks]
    while len(toks) >= 2 and toks[0] == ("op", "(") and toks[-1] == ("op", ")") and closes(toks):
        toks = toks[1:-1]
    if not toks:
        return None
    depth, q = 0, -1
    for k, t in enumerate(toks):
        if t[0] == "op" and t[1] in "([{":
            depth += 1
        elif t[0] == "op" and t[1] in ")]}":
            depth -= 1
        elif t == ("op", "?") and depth == 0:
            q = k
            break
    if q >= 0:
        depth, nest = 0, 0
        for k in range(q + 1, len(toks)):
            t = toks[k]
            if t[0] == "op" and t[1] in "([{":
                depth += 1
            elif t[0] == "op" and t[1] in ")]}":
                depth -= 1
            elif t == ("op", "?") and depth == 0:
                nest += 1
            elif t == ("op", ":") and depth == 0:
                if nest == 0:
                    a, b = texts(toks[q + 1:k], consts), texts(toks[k + 1:], consts)
                    return None if a is None or b is None else a + b
                nest -= 1
        return None
    if all(t[0] == "str" for t in toks):
        return ["".join(t[1] for t in toks)]
    if len(toks) == 1 and toks[0][0] == "id" and toks[0][1] in consts:
        return [consts[toks[0][1]]]
    return None


def closes(toks):
    depth = 0
    for k, t in enumerate(toks):
        if t[0] == "op" and t[1] in "([{":
            depth += 1
        elif t[0] == "op" and t[1] in ")]}":
            depth -= 1
            if depth == 0 and k != len(toks) - 1:
                return False
    return True


def translated(toks):
    """The English texts of i18n::tr(<texts>).c_str() or tr(<texts>).c_str(),
    or None when the expression is not that."""
    ids = [t for t in toks]
    if ids[:3] == [("id", "i18n"), ("op", "::"), ("id", "tr")]:
        ids = ids[3:]
    elif ids[:1] == [("id", "tr")]:
        ids = ids[1:]
    else:
        return None
    if ids[-4:] == [("op", "."), ("id", "c_str"), ("op", "("), ("op", ")")]:
        ids = ids[:-4]
    if not ids or ids[0] != ("op", "(") or ids[-1] != ("op", ")") or not closes(ids):
        return None
    return ids[1:-1]


def constants(s):
    """Named texts of a file: `kName[] = "..."` or `kName = "..."` (one
    literal, or literals side by side)."""
    out = {}
    for m in re.finditer(r"\b(k\w+)\s*(?:\[\s*\])?\s*=\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+);", s):
        out[m.group(1)] = "".join(unquote(b) for b in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(2)))
    return out


def wrapper(s, pos, toks):
    """(name, index) of the function around pos when the format toks is one
    of its text parameters, passed on as it is or translated: the calls of
    that function in the file are notice calls with their format there."""
    inner = translated(toks)
    if inner is not None:
        toks = inner
    if len(toks) != 1 or toks[0][0] != "id":
        return None
    head = None
    for head in re.finditer(r"\b(\w+)\s*\(((?:[^;{}()]|\([^()]*\))*)\)\s*(?:const\s*)?\{", s[:pos]):
        pass
    if head is None:
        return None
    for k, param in enumerate(re.sub(r"\([^()]*\)", "()", head.group(2)).split(",")):
        if re.search(r"\bchar\b.*\b%s\s*$" % re.escape(toks[0][1]), param):
            return head.group(1), k, head.start()
    return None


def calls(repo):
    """(file, line, function, texts or None, why) of every notice call."""
    src = os.path.join(repo, "menu", "src")
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith(SOURCES):
                continue
            path = os.path.join(root, f)
            rel = os.path.relpath(path, repo)
            with open(path, encoding="utf-8", errors="replace") as fh:
                s = blank_comments(fh.read())
            consts = constants(s)
            found_calls = [(m.start(), m.end(), m.group(1), 0) for m in CALL.finditer(s)]
            for start, end, fn, index in found_calls:
                line = s.count("\n", 0, start) + 1
                args, _ = split_args(s, end)
                if index >= len(args):
                    continue
                first = tokens(args[index])
                args = args[index:]
                found = texts(first, consts)
                wrapped = wrapper(s, start, first) if found is None else None
                if wrapped:
                    name, k, at = wrapped
                    for w in re.finditer(r"(?<![\w:.>])%s\s*\(" % re.escape(name), s):
                        if w.start() != at:
                            found_calls.append((w.start(), w.end(), fn, k))
                    continue
                if found is None:
                    yield rel, line, fn, None, "the format is not English text of the source: " + " ".join(
                        args[0].split())
                    continue
                if found == ["%s"] and len(args) > 1:
                    second = tokens(args[1])
                    inner = translated(second)
                    if texts(second, consts) is not None or (inner is not None and texts(inner, consts) is not None):
                        yield rel, line, fn, None, "an English text behind \"%s\": pass it as the format"
                        continue
                yield rel, line, fn, found, ""


def read_table(path):
    """{format: (kind, line)} and the problems of the file itself."""
    table, problems = {}, []
    if not os.path.exists(path):
        return table, problems
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            kind, _, fmt = line.partition(" ")
            if kind not in KINDS or not fmt:
                problems.append("%s:%d: not \"failure|result|advice <format>\"" % (os.path.basename(path), n))
            elif fmt in table:
                problems.append("%s:%d: named twice: %s" % (os.path.basename(path), n, fmt))
            else:
                table[fmt] = (kind, n)
    return table, problems


def check(repo, table_path=TABLE):
    failure = phrases(repo)
    if not failure:
        return ["menu/src/core/log.cpp: no kFailurePhrases table"]
    table, problems = read_table(table_path)
    used = set()
    for rel, line, fn, found, why in calls(repo):
        where = "%s:%d: util::%s" % (rel, line, fn)
        if found is None:
            problems.append("%s: %s" % (where, why))
            continue
        for fmt in found:
            if not is_failure(fmt, failure):
                continue
            if fn in ALWAYS:
                continue
            used.add(fmt)
            kind = table.get(fmt, (None, 0))[0]
            if kind is None:
                problems.append("%s: \"%s\" holds a failure phrase and is not in notice_formats.txt: "
                                "a failure, a result or advice?" % (where, fmt))
            elif kind == "failure" and fn not in HIDDEN:
                problems.append("%s: \"%s\" is a failure: util::notify or util::toast" % (where, fmt))
            elif kind != "failure" and fn not in SHOWN:
                problems.append("%s: \"%s\" is %s: util::notifyResult or util::toastResult shows it with the "
                                "defaults" % (where, fmt, "a result" if kind == "result" else "advice"))
    for fmt, (kind, n) in sorted(table.items(), key=lambda kv: kv[1][1]):
        if fmt not in used:
            problems.append("%s:%d: no notice of the menu has this format (any more): %s"
                            % (os.path.basename(table_path), n, fmt))
    return problems


def main(argv):
    repo = argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "..")
    problems = check(os.path.abspath(repo))
    for p in problems:
        print(p)
    if problems:
        print("%d notice format(s) break the notice rule" % len(problems))
        return 1
    print("notices: every format is English and told as what it is")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
