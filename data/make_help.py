#!/usr/bin/env python3
# Writes KOL.HLP (the help file of kol's Help view) from KOL.TXT (the manual
# kolhelp shows): the same text, each title box (a "+---+" rule, the title
# between two CP437 B3h bars, a rule) becoming the title in capitals,
# underlined. Run it from anywhere after editing KOL.TXT.
import os

here = os.path.dirname(os.path.abspath(__file__))
lines = open(os.path.join(here, 'KOL.TXT'), 'rb').read().decode('latin-1').rstrip('\n').split('\n')
out, i = [], 0
while i < len(lines):
    line = lines[i]
    if line.startswith('\xb3') and line.endswith('\xb3') and i + 1 < len(lines):
        title = line.strip('\xb3').strip()
        out[-1:] = []  # the rule above
        out += [title.upper(), '=' * len(title)]
        i += 2  # the rule below
        continue
    out.append(line)
    i += 1
out[0] = 'KOLM for Linux - help (the whole manual: kolhelp)'
for line in out:
    assert len(line) <= 78, line
open(os.path.join(here, 'KOL.HLP'), 'wb').write(('\n'.join(out) + '\n').encode('ascii'))
