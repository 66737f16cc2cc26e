#!/usr/bin/python3
"""Lists the functions of the screen's program for Asyncify to instrument.

    asyncify_add.py NM OUTPUT FILE...

The screen's program waits for keys and tones through the keyboard's and
the tones' interfaces, calls that Asyncify is told to ignore; the functions
that make them must be instrumented by name. The page's module is built with
inlining, so such a call may end up in any function of the screen's program
that calls one of those: every function of the project that the FILEs
define (the screen's program, its dialogue and the screen) is written to
OUTPUT as wildcards (its name up to its parameters), one a line, for
-sASYNCIFY_ADD=@OUTPUT. Asyncify takes the functions that call them and
those that call a wait directly by itself. NM is llvm-nm (the files may be
LLVM bitcode).
"""
import sys

from asyncify_remove import functions, pattern


def main(nm, output, *files):
    names = {name for name in functions(nm, files) if name.startswith(('dualreflex::', 'dualreflex_'))}
    patterns = {wildcards for wildcards in map(pattern, names) if wildcards}
    with open(output, 'w', encoding='utf-8') as f:
        f.write(''.join(f'{p}\n' for p in sorted(patterns)))


if __name__ == '__main__':
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
