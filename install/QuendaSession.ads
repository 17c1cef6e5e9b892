Structure of the private session database of a workstation.
It holds no tables yet: the shared session tables live in the plant/unit folder.
Each statement is one line: the keyword, one blank, its argument. Lines with other
first words (like these) are ignored.

REVDATE 46369
ALIAS QUENDASESSION||A
