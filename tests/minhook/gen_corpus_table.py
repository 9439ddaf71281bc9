#!/usr/bin/env python3
"""Disassembles an object with `objdump -d -M intel --insn-width=16` and
writes a C++ table of its instruction bytes, lengths and branch destinations."""
import re
import subprocess
import sys

line_re = re.compile(r'^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t(.*)$')
branch_re = re.compile(r'^(j[a-z]+|call|loop[a-z]*|xbegin)\s+([0-9a-f]+) <')


def main(objdump, src, dst):
    listing = subprocess.run([objdump, '-d', '-M', 'intel', '--insn-width=16', src],
                             check=True, capture_output=True, text=True).stdout
    with open(dst + '.txt', 'w') as f:
        f.write(listing)
    entries = []
    data = []
    for line in listing.splitlines():
        m = line_re.match(line.rstrip('\n'))
        if not m:
            continue
        off = int(m.group(1), 16)
        raw = [int(b, 16) for b in m.group(2).split()]
        text = ' '.join(m.group(3).split())
        if '(bad)' in text:
            sys.exit(f'{src}: objdump could not decode offset {off:#x}')
        if off != len(data):
            sys.exit(f'{src}: gap before offset {off:#x}')
        b = branch_re.match(text)
        dest = int(b.group(2), 16) if b else -1
        entries.append((off, len(raw), dest, text))
        data.extend(raw)
    if len(entries) < 300:
        sys.exit(f'{src}: only {len(entries)} instructions')
    with open(dst, 'w') as out:
        out.write('// Generated from objdump output by gen_corpus_table.py.\n')
        out.write('static const unsigned char kCorpusBytes[] = {\n')
        for i in range(0, len(data), 16):
            out.write('  ' + ', '.join(f'0x{x:02x}' for x in data[i:i + 16]) + ',\n')
        out.write('};\n')
        out.write('static const CorpusEntry kCorpus[] = {\n')
        for off, n, dest, text in entries:
            esc = text.replace('\\', '\\\\').replace('"', '\\"')
            out.write(f'  {{{off}, {n}, {dest}, "{esc}"}},\n')
        out.write('};\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2], sys.argv[3])
