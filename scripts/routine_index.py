#!/usr/bin/env python3
"""Write docs/routines.md: every exported routine of the public headers with
the one line of its reference comment, grouped by header and by the task
sections of each header, so that a routine can be found by what it does.

    python3 scripts/routine_index.py           # rewrite docs/routines.md
    python3 scripts/routine_index.py --check   # exit 1 when it is not current
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADERS = ["core.h", "numerics.h", "basis.h", "tools.h", "queries.h", "fitting.h",
           "symbolic.h", "extension.h", "construct.h", "shape.h", "surfaces.h",
           "tessellate.h", "exchange.h"]
OUTPUT = os.path.join(ROOT, "docs", "routines.md")

SECTION = re.compile(r"^/\*\s*={3,}\s*(.*?)\s*=*\s*\*/\s*$")
SUBSECTION = re.compile(r"^/\*\s*-{2,}\s*(.*?)\s*-*\s*\*/\s*$")
DECL = re.compile(r"\bKW_API\s+[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")


def clean_section(text):
    text = re.sub(r"^\(section:\s*(.*)\)$", r"\1", text.strip())
    return text[:1].upper() + text[1:] if text else text


def file_brief(text):
    m = re.search(r"@file[^\n]*\n(?:\s*\*\s*)@brief\s+(.*?)(?:\n\s*\*\s*\n|\*/)", text, re.S)
    if not m:
        return ""
    return " ".join(part.strip(" *") for part in m.group(1).splitlines()).strip()


def brief_of(comment):
    """The @brief paragraph of a /** ... */ comment, joined into one line."""
    m = re.search(r"@brief\s+(.*?)(?=\n\s*\*\s*\n|\n\s*\*\s*@|\*/)", comment, re.S)
    if not m:
        return ""
    lines = [part.strip().lstrip("*").strip() for part in m.group(1).splitlines()]
    return " ".join(line for line in lines if line).strip()


def scan(path):
    """[(section, [(name, brief)])] in header order."""
    with open(path, encoding="utf-8") as handle:
        text = handle.read()
    sections = []
    last_comment = None
    token = re.compile(r"/\*\*.*?\*/|/\*.*?\*/|\bKW_API\b[^;]*;", re.S)
    for m in token.finditer(text):
        chunk = m.group(0)
        if chunk.startswith("/**"):
            last_comment = chunk
            continue
        if chunk.startswith("/*"):
            s = SECTION.match(chunk.strip())
            if s:
                major = clean_section(s.group(1))
                sections.append(("### " + major, []))
                continue
            s = SUBSECTION.match(chunk.strip())
            if s and sections:
                sections.append(("#### " + clean_section(s.group(1)), []))
            continue
        # A declaration: skip the exported settings (extern objects).
        line_start = text.rfind("\n", 0, m.start()) + 1
        if text[line_start:m.start()].strip().startswith("extern"):
            last_comment = None
            continue
        d = DECL.search(chunk)
        if not d:
            continue
        if not sections:
            sections.append(("### Routines", []))
        brief = brief_of(last_comment) if last_comment else ""
        sections[-1][1].append((d.group(1), brief))
        last_comment = None
    # keep a major heading when one of its subsections has routines
    kept = []
    for k, (title, items) in enumerate(sections):
        if items:
            kept.append((title, items))
        elif title.startswith("### "):
            for later, later_items in sections[k + 1:]:
                if later.startswith("### "):
                    break
                if later_items:
                    kept.append((title, []))
                    break
    return file_brief(text), kept


def render():
    out = ["# Routine index", "",
           "Every exported routine with the one line of its reference comment, by",
           "header and task. Generated from the headers by `scripts/routine_index.py`;",
           "do not edit by hand. The full reference (arguments, return values, error",
           "codes) is in the header comments and in the Doxygen pages built from them.",
           ""]
    total = 0
    for header in HEADERS:
        path = os.path.join(ROOT, "include", "knotwork", header)
        if not os.path.exists(path):
            continue
        brief, sections = scan(path)
        if not sections:
            continue
        out.append("## %s" % header)
        out.append("")
        if brief:
            out.append(brief)
            out.append("")
        for title, items in sections:
            out.append(title)
            out.append("")
            if not items:
                continue
            out.append("| Routine | What it does |")
            out.append("|---|---|")
            for name, line in items:
                out.append("| `%s` | %s |" % (name, line.replace("|", "\\|") or "(not documented)"))
                total += 1
            out.append("")
    out.insert(7, "%d routines." % total)
    out.insert(8, "")
    return "\n".join(out).rstrip("\n") + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        try:
            with open(OUTPUT, encoding="utf-8") as handle:
                current = handle.read()
        except OSError:
            current = ""
        if current != text:
            sys.stderr.write("docs/routines.md is not current: run python3 scripts/routine_index.py\n")
            return 1
        return 0
    with open(OUTPUT, "w", encoding="utf-8") as handle:
        handle.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
