#!/usr/bin/env python3
"""Puts a target's C++ sources into batches that may be compiled as one translation unit.

    unity_batches.py BATCH_SIZE SOURCE...

prints one line per source, "<batch number> <source>", with -1 for a source to be compiled on
its own.

In one translation unit, what a source declares at namespace scope (its helpers in anonymous
namespaces and static functions included) is seen by the sources after it: two helpers of one
name collide, and a helper can even take over a call another source meant for something else.
So two sources share a batch only when neither declares a name that the other spells anywhere.
Sources share a batch only with sources whose using-directives are the same. A source whose
macros reach the sources after it (its own, or those of a system header such as X11's) goes
last in its batch, one to a batch; one that this reading cannot follow stays alone. The
reading is a rough one (no preprocessor, no types) but errs towards keeping sources apart.

Within these rules the sources fill as few batches as the size allows, spread evenly so that
the batches take about as long to compile. The sources are printed in the order they are to be
compiled in.
"""

import re
import sys

KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class
const consteval constexpr constinit const_cast continue decltype default delete do double
dynamic_cast else enum explicit export extern false final float for friend goto if inline int
long mutable namespace new noexcept not nullptr operator or override private protected public
register reinterpret_cast requires return short signed sizeof static static_assert static_cast
struct switch template this thread_local throw true try typedef typeid typename union unsigned
using virtual void volatile wchar_t while
""".split())

# Test macros that define one class named after their first two arguments.
TEST_MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "FRIEND_TEST"}

# Test macros whose variables are named after a suite and a prefix.
SUITE_MACROS = {"INSTANTIATE_TEST_SUITE_P", "INSTANTIATE_TYPED_TEST_SUITE_P", "TYPED_TEST_SUITE",
                "TYPED_TEST_SUITE_P", "REGISTER_TYPED_TEST_SUITE_P"}

# Headers whose macros stay in their own namespace, or that every source includes anyway.
TAME_INCLUDE = r"include\s*<(\w+>|(juce_\w+|gtest|gmock|benchmark)/|BinaryData\.h>)"

TOKEN = re.compile(r"""
    (?P<ident>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<number>\.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.'])*)
  | (?P<punct>::|->|<<=|>>=|<<|>>|<=|>=|==|!=|&&|\|\||\+\+|--|[-+*/%^&|~!=<>?:;,.(){}\[\]#])
""", re.VERBOSE)


class Unreadable(Exception):
    pass


def strip(text):
    """The code without comments, literals and preprocessor lines, and the directives'
    names ("define", "pragma", ...)."""
    out = []
    directives = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0:
                    end = n
                    break
                if text[end - 1] == "\\":
                    end += 1
                    continue
                break
            directive = text[i + 1:end].strip()
            directives.append(directive)
            out.append("\n")
            i = end
            continue
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
            continue
        if c in " \t\r\f\v":
            out.append(c)
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                raise Unreadable("unterminated comment")
            out.append(" ")
            i = end + 2
            continue
        raw = c in "uULR" and re.match(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(', text[i:i + 24])
        if raw:
            end = text.find(")" + raw.group(1) + '"', i + raw.end())
            if end < 0:
                raise Unreadable("unterminated raw string")
            out.append(' "" ')
            i = end + len(raw.group(1)) + 2
            continue
        if c == '"' or (c == "'" and not (out and re.match(r"[0-9A-Za-z_]", out[-1][-1:] or " "))):
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    raise Unreadable("unterminated literal")
                j += 1
            out.append(' "" ')
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out), directives


def tokenize(code):
    tokens = []
    for m in TOKEN.finditer(code):
        if m.lastgroup == "ident":
            tokens.append(m.group())
        elif m.lastgroup == "punct":
            tokens.append(m.group())
    return tokens


def is_name(token):
    return re.match(r"[A-Za-z_]", token) is not None and token not in KEYWORDS


def skip_angles(tokens, i):
    """Index after the balanced <...> that starts at i."""
    depth = 0
    while i < len(tokens):
        t = tokens[i]
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif t == ">>":
            depth -= 2
        elif t in ("{", "}", ";"):
            return i
        i += 1
        if depth <= 0:
            return i
    return i


def top_level(tokens):
    """The statement's tokens with (...), [...] and <...> contents folded away, each token
    kept with its neighbours' text for the checks below."""
    result = []
    depth = 0
    angle = 0
    for i, t in enumerate(tokens):
        if t in ("(", "["):
            if depth == 0 and angle == 0:
                result.append((i, t))
            depth += 1
            continue
        if t in (")", "]"):
            depth -= 1
            continue
        if depth == 0:
            if t == "<" and i > 0 and is_name(tokens[i - 1]) or t == "<" and angle > 0:
                angle += 1
                continue
            if angle > 0:
                if t == ">":
                    angle -= 1
                elif t == ">>":
                    angle = max(0, angle - 2)
                continue
            result.append((i, t))
    return result


def declared_names(statement, scope):
    """Names one statement at namespace scope declares, and the using-directives it makes."""
    names, leaks = set(), set()
    toks = list(statement)
    while toks and toks[0] in ("[", "alignas", "__attribute__"):
        # Attributes before the declaration.
        depth = 0
        j = 0
        while j < len(toks):
            if toks[j] in ("[", "("):
                depth += 1
            elif toks[j] in ("]", ")"):
                depth -= 1
                if depth == 0:
                    j += 1
                    break
            j += 1
        if j == 0:
            break
        toks = toks[j:]
    if not toks:
        return names, leaks
    if toks[0] == "template":
        if len(toks) > 1 and toks[1] == "<":
            toks = toks[skip_angles(toks, 1):]
        else:
            return names, leaks          # an explicit instantiation
    if toks[:2] == ["extern", "template"]:
        return names, leaks
    first = toks[0]

    if first == "static_assert":
        return names, leaks
    if first == "using":
        if len(toks) > 1 and toks[1] == "namespace":
            leaks.add("::".join(scope) + " " + "".join(toks[2:]))
        elif "=" in toks:
            names.add(toks[1])
        else:
            idents = [t for t in toks if is_name(t)]
            if idents:
                names.add(idents[-1])
        return names, leaks
    if first == "namespace":              # an alias
        if len(toks) > 1:
            names.add(toks[1])
        return names, leaks
    if first == "typedef":
        idents = [t for t in toks if is_name(t)]
        if idents:
            names.add(idents[-1])
        for j in range(len(toks) - 2):
            if toks[j] == "(" and toks[j + 1] == "*" and is_name(toks[j + 2]):
                names.add(toks[j + 2])
        return names, leaks
    if first in TEST_MACROS and len(toks) > 4 and toks[1] == "(":
        names.add(toks[2] + "_" + toks[4] + "_Test")
        return names, leaks
    if first in SUITE_MACROS and len(toks) > 2 and toks[1] == "(":
        # Its variables are named after the suite (and the prefix), which name nothing else.
        names.add("gtest_" + "_".join(t for t in toks[2:5] if is_name(t)))
        return names, leaks
    if re.match(r"[A-Z][A-Z0-9_]+$", first) and len(toks) > 1 and toks[1] == "(":
        # Another macro: whatever it makes is named after its arguments.
        names.update(t for t in toks[2:] if is_name(t))
        return names, leaks

    level = top_level(toks)
    for k, (_, t) in enumerate(level):
        if t in ("class", "struct", "union", "enum"):
            j = k + 1
            while j < len(level) and level[j][1] in ("class", "struct", "[", "alignas"):
                j += 1
            if j < len(level) and is_name(level[j][1]):
                if j + 1 >= len(level) or level[j + 1][1] != "::":
                    names.add(level[j][1])
            if "{" in toks:
                # Declarators after the body: "struct { ... } a, b;".
                after = toks[len(toks) - toks[::-1].index("{"):]
                names.update(x for m, x in enumerate(after) if is_name(x) and after[m + 1:m + 2] in ([";"], [","], ["="], ["["]))
                return names, leaks
            # No body: "struct stat info;" declares a variable too.
            break

    # A function or a variable: the name before the first "(", "=", "{", "[", ";" or ",";
    # a qualified one (Foo::bar) belongs to something declared elsewhere.
    for k, (_, t) in enumerate(level):
        if t in ("(", "=", "{", "[", ";", ","):
            if k == 0:
                break
            before = level[k - 1][1]
            if k >= 2 and level[k - 2][1] == "operator":
                names.add("operator" + before)
            elif is_name(before):
                if k < 2 or level[k - 2][1] not in ("::", ".", "->"):
                    names.add(before)
            elif t == "(":
                # A declarator in parentheses (a function pointer): keep every name.
                names.update(x for x in toks if is_name(x))
            if t != "(":
                # Further declarators after commas.
                for m in range(k, len(level) - 1):
                    if level[m][1] == "," and is_name(level[m + 1][1]):
                        names.add(level[m + 1][1])
            break
    return names, leaks


def continues_after_body(statement):
    toks = statement
    if toks[:1] == ["template"] and toks[1:2] == ["<"]:
        toks = toks[skip_angles(toks, 1):]
    if toks[:1] and toks[0] in ("class", "struct", "union", "enum", "typedef"):
        return True
    return any(t == "=" for _, t in top_level(toks))


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        code, directives = strip(f.read())
    # Macros reach the sources after this one: those it defines, and those of headers from
    # outside the C++ library, JUCE, the test libraries and this project (X11's, say).
    leaks_macros = any(re.match(r"(define|undef|pragma)\b", d) for d in directives) or any(
        re.match(r"include\s*<", d) and not re.match(TAME_INCLUDE, d) for d in directives)
    tokens = tokenize(code)

    names, leaks = set(), set()
    scope = []            # enclosing namespaces, "" for an anonymous one
    frames = []           # "namespace" or "body" per open brace
    statement = []

    def declare(statement):
        found, leaked = declared_names(statement, scope)
        names.update(found)
        leaks.update(leaked)

    i = 0
    while i < len(tokens):
        t = tokens[i]
        at_namespace_scope = all(f == "namespace" for f in frames)
        if not at_namespace_scope:
            if t == "{":
                frames.append("body")
            elif t == "}":
                frames.pop()
                if all(f == "namespace" for f in frames) and statement:
                    # After a function's body the statement is complete; after a class body
                    # or an initializer it goes on to its ";".
                    if not continues_after_body(statement):
                        declare(statement)
                        statement = []
            i += 1
            continue
        if t == "{":
            if statement and (statement[0] == "namespace" or statement[0] == "inline" and statement[1:2] == ["namespace"]):
                parts = [x for x in statement if x not in ("inline", "namespace")]
                scope.append("".join(parts))
                frames.append("namespace")
                statement = []
            elif statement == ["extern"]:
                scope.append("extern")
                frames.append("namespace")
                statement = []
            else:
                if statement and statement[0] == "enum" and "class" not in statement[1:2] and "struct" not in statement[1:2]:
                    # An unscoped enumeration's enumerators belong to the namespace.
                    j, depth = i + 1, 1
                    while j < len(tokens) and depth > 0:
                        if tokens[j] == "{":
                            depth += 1
                        elif tokens[j] == "}":
                            depth -= 1
                        elif depth == 1 and is_name(tokens[j]) and tokens[j - 1] in ("{", ","):
                            names.add(tokens[j])
                        j += 1
                statement.append("{")
                frames.append("body")
            i += 1
            continue
        if t == "}":
            if not frames:
                raise Unreadable("unbalanced braces")
            frames.pop()
            scope.pop()
            statement = []
            i += 1
            continue
        if t == ";":
            if statement:
                declare(statement + [";"])
            statement = []
            i += 1
            continue
        statement.append(t)
        i += 1
    if frames:
        raise Unreadable("unbalanced braces")
    spelled = set(t for t in tokens if is_name(t)) | names
    return names, spelled, frozenset(leaks), leaks_macros


class Batch:
    def __init__(self):
        self.members = []         # (path, names, spelled)
        self.last = None          # the one member whose macros reach the rest

    def size(self):
        return len(self.members) + (self.last is not None)

    def takes(self, source, most):
        _, names, spelled, leaks, leaks_macros = source
        if self.size() >= most:
            return False
        if leaks_macros and self.last is not None:
            return False
        others = self.members + ([self.last] if self.last else [])
        return not any(names & other_spelled or other_names & spelled for _, other_names, other_spelled in others)

    def add(self, source):
        path, names, spelled, _, leaks_macros = source
        if leaks_macros:
            self.last = (path, names, spelled)
        else:
            self.members.append((path, names, spelled))

    def paths(self):
        return [m[0] for m in self.members] + ([self.last[0]] if self.last else [])


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    most = int(argv[1])
    paths = argv[2:]

    sources, alone = [], []
    for path in paths:
        if not path.endswith((".cpp", ".cc", ".cxx")):
            alone.append(path)
            continue
        try:
            sources.append((path,) + read(path))
        except (Unreadable, OSError) as e:
            sys.stderr.write("%s: compiled on its own (%s)\n" % (path, e))
            alone.append(path)

    # For each set of using-directives, as few batches as their size allows, each source into
    # the emptiest that takes it; those that must go last first, so that they spread out.
    batches = []
    for leaks in sorted(set(s[3] for s in sources), key=sorted):
        group = [s for s in sources if s[3] == leaks]
        own = [Batch() for _ in range(-(-len(group) // max(most, 1)))]
        for source in sorted(group, key=lambda s: not s[4]):
            batch = min((b for b in own if b.takes(source, most)), key=Batch.size, default=None)
            if batch is None:
                batch = Batch()
                own.append(batch)
            batch.add(source)
        batches += own

    # A batch of one is a source on its own.
    number = 0
    for batch in batches:
        members = batch.paths()
        if len(members) == 1:
            alone += members
        if len(members) < 2:
            continue
        for path in members:
            print(number, path)
        number += 1
    for path in alone:
        print(-1, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
