#!/usr/bin/env python3
"""layout_literals.py - how much of the screen layout is written as bare numbers.

    python3 tools/layout_literals.py [--list] [ROOT]

Reads the screen files (shared/display/*.cpp and the programs' *.cpp but their arithmetic) and
prints, for the calls that place something on the text grid (print_at, print_line_at, locate,
blank_row(s), print_note(s), show_refusal, read_number_at, ask_number, ask_yes_no, menu_continue,
menu_yes_no, draw_menu_item, continue_after_notes, row_after_notes) and for the {row, col, text}
items of menus and text lines:
  - how many there are, and how many give a row or a column as a bare integer literal;
  - how many give column 5 as a literal;
  - the calls of menu_continue / menu_yes_no whose row is a cast to float;
and, for brace initialisers: those of five or more bare numbers, and the descriptors written
positionally (four or more fields, a number among them, no designators) against those written
with designated initialisers. --list prints each counted place. A measure, not a test.
"""
import pathlib
import re
import sys

# name: indices of the arguments that are rows or columns (col: the index of the column).
CALLS = {
    "print_at": ((0, 1), 1),
    "print_line_at": ((0, 1), 1),
    "locate": ((0, 1), 1),
    "blank_row": ((0, 1), 1),
    "blank_rows": ((0, 1), None),
    "print_note": ((0,), None),
    "print_notes": ((0,), None),
    "show_refusal": ((0,), None),
    "read_number_at": ((0, 1), 1),
    "ask_number": ((0, 1), 1),
    "ask_yes_no": ((0, 1), None),
    "menu_continue": ((0,), None),
    "menu_yes_no": ((0,), None),
    "draw_menu_item": ((0, 1), 1),
    "continue_after_notes": ((0, 2), None),
    "row_after_notes": ((0, 2), None),
}
DIRS = ["shared/display", "launcher", "tfdesign", "svdesign", "utility"]
NUMBER = re.compile(r"^-?\d+(\.\d*)?f?$")
INTEGER = re.compile(r"^\d+$")


def strip(text):
    """Comments removed, string and character literals kept as "S" and 'C'."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = len(text) if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            # Keep the line count for --list.
            out.append("\n" * text.count("\n", i, j))
            i = j + 2
        elif c in "\"'":
            j = i + 1
            while text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append('"S"' if c == '"' else "'C'")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def brackets(text, start):
    """Elements of the bracket group opening at text[start], by nesting of (), {} and []."""
    depth = 0
    parts, cur = [], []
    for i in range(start + 1, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                parts.append("".join(cur).strip())
                return [p for p in parts if p != ""]
            depth -= 1
        elif c == "," and depth == 0:
            parts.append("".join(cur).strip())
            cur = []
            continue
        cur.append(c)
    return parts


def main():
    args = [a for a in sys.argv[1:] if a != "--list"]
    show = "--list" in sys.argv[1:]
    root = pathlib.Path(args[0]) if args else pathlib.Path(__file__).resolve().parent.parent
    files = sorted(p for d in DIRS for p in (root / d).glob("*.cpp") if not p.name.endswith("_arith.cpp"))
    counts = dict.fromkeys(["calls", "calls_literal", "items", "items_literal", "col5", "float_rows",
                            "five_numbers", "positional", "designated"], 0)
    call_re = re.compile(r"\b(" + "|".join(CALLS) + r")\s*\(")

    def note(kind, path, text, pos, what):
        if show:
            line = text.count("\n", 0, pos) + 1
            print(f"{kind:12} {path.relative_to(root)}:{line}: {what}")

    for path in files:
        text = strip(path.read_text())
        for m in call_re.finditer(text):
            before = text[max(0, m.start() - 12):m.start()]
            if re.search(r"\b(void|float|int|bool)\s+$", before):
                continue  # a definition
            name = m.group(1)
            parts = brackets(text, m.end() - 1)
            places, col = CALLS[name]
            given = [parts[i] for i in places if i < len(parts)]
            counts["calls"] += 1
            literal = any(INTEGER.match(g) for g in given)
            if literal:
                counts["calls_literal"] += 1
                note("literal", path, text, m.start(), f"{name}({', '.join(parts)})")
            if col is not None and col < len(parts) and parts[col] == "5":
                counts["col5"] += 1
            if name in ("menu_continue", "menu_yes_no") and parts and "static_cast<float>" in parts[0]:
                counts["float_rows"] += 1
                note("float row", path, text, m.start(), f"{name}({parts[0]})")
        for m in re.finditer(r"\{", text):
            parts = brackets(text, m.start())
            if not parts or any(";" in p for p in parts):
                continue  # a block
            # A menu item or a text line: {row, col, text}.
            if len(parts) == 3 and '"' in parts[2] and '"' not in parts[0] + parts[1]:
                counts["items"] += 1
                if INTEGER.match(parts[0]) or INTEGER.match(parts[1]):
                    counts["items_literal"] += 1
                    note("item", path, text, m.start(), "{" + ", ".join(parts) + "}")
                if parts[1] == "5":
                    counts["col5"] += 1
                continue
            numbers = sum(1 for p in parts if NUMBER.match(p))
            designated = any(p.startswith(".") and "=" in p for p in parts)
            if numbers >= 5:
                counts["five_numbers"] += 1
                note("five numbers", path, text, m.start(), "{" + ", ".join(parts) + "}")
            if designated:
                counts["designated"] += 1
                counts["col5"] += sum(1 for p in parts if re.match(r"^\.\w*col\w*\s*=\s*5$", p))
            elif len(parts) >= 4 and numbers >= 1 and not text[:m.start()].rstrip().endswith(")"):
                counts["positional"] += 1
                note("positional", path, text, m.start(), "{" + ", ".join(parts)[:70] + "}")

    print(f"files read:                                {len(files)}")
    print(f"positioned calls:                          {counts['calls']}")
    print(f"  with a bare literal row or column:       {counts['calls_literal']}")
    print(f"{{row, col, text}} items (menus, lines):     {counts['items']}")
    print(f"  with a bare literal row or column:       {counts['items_literal']}")
    print(f"column 5 written as a literal:             {counts['col5']}")
    print(f"menu_continue/menu_yes_no rows cast to float: {counts['float_rows']}")
    print(f"brace initialisers of 5+ bare numbers:     {counts['five_numbers']}")
    print(f"descriptors written positionally:          {counts['positional']}")
    print(f"descriptors with designated initialisers:  {counts['designated']}")


if __name__ == "__main__":
    main()
