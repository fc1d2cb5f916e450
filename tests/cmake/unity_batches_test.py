#!/usr/bin/env python3
"""The batching of sources for the unity build (cmake/unity_batches.py), on small sources:
sources whose declarations would collide or change one another's meaning in one translation
unit are kept apart, the rest share batches."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "unity_batches.py")


def batches(sources, size=8):
    """Writes the sources (name -> text) and returns (batches as lists of names in compile
    order, names compiled alone)."""
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for name, text in sources.items():
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write(text)
            paths.append(path)
        result = subprocess.run([sys.executable, SCRIPT, str(size)] + paths, check=True,
                                capture_output=True, text=True)
    grouped, alone = {}, []
    for line in result.stdout.splitlines():
        number, path = line.split(" ", 1)
        name = os.path.basename(path)
        if number == "-1":
            alone.append(name)
        else:
            grouped.setdefault(number, []).append(name)
    return list(grouped.values()), alone


def together(sources):
    found, _ = batches(sources)
    return any(set(sources) <= set(batch) for batch in found)


PLAIN = "#include <vector>\nint plain (int a) { return a + 1; }\n"


class UnityBatches(unittest.TestCase):
    def test_sources_that_would_collide_or_capture_a_call_are_kept_apart(self):
        cases = [
            ("one helper name in two anonymous namespaces",
             "namespace\n{\nfloat noteHz (int key) { return key * 2.0f; }\n}\nfloat a() { return noteHz (1); }\n",
             "namespace {\nfloat noteHz (float key) { return key; }\n} // namespace\nfloat b() { return noteHz (2.0f); }\n"),
            ("one static function name",
             "static int clampTo (int v) { return v; }\nint a() { return clampTo (3); }\n",
             "static double clampTo (double v) { return v; }\ndouble b() { return clampTo (3.0); }\n"),
            ("a helper whose name the other source calls for something else",
             "namespace { int gain (long v) { return int (v); } }\n",
             "#include \"gain.h\"\nint b() { return gain (1); }\n"),
            ("one fixture class name",
             "namespace {\nclass Fixture : public testing::Test {};\n}\nTEST_F (Fixture, A) {}\n",
             "namespace {\nstruct Fixture : testing::Test { int x = 0; };\n}\nTEST_F (Fixture, B) {}\n"),
            ("one test name twice",
             "TEST (Suite, Name) { int x = 1; }\n",
             "TEST (Suite, Name) { int y = 2; }\n"),
            ("a constant against a using-declaration of the same name",
             "namespace\n{\nconstexpr double pi = 3.14159;\n}\n",
             "using dsptest::pi;\ndouble b() { return pi; }\n"),
            ("an enumerator of an unscoped enumeration",
             "namespace { enum Mode { lowPass, highPass }; }\n",
             "int b() { int lowPass = 2; return lowPass; }\n"),
            ("a variable declared with an elaborated type",
             "#include <vector>\nstruct stat info;\n",
             "int b (int info) { return info; }\n"),
            ("a namespace-scope lambda",
             "namespace { const auto twice = [] (int v) { return 2 * v; }; }\n",
             "int b() { auto twice = 3; return twice; }\n"),
            ("a type alias",
             "using Reply = int;\n",
             "namespace { struct Reply {}; }\n"),
            ("different using-directives",
             "using namespace ombrex::test;\nint a() { return 1; }\n",
             "int b() { return 2; }\n"),
        ]
        for what, first, second in cases:
            with self.subTest(what):
                self.assertFalse(together({"a.cpp": first, "b.cpp": second}))

    def test_sources_that_cannot_meet_share_a_batch(self):
        cases = [
            ("different helpers and tests",
             "namespace { int helperA() { return 1; } }\nTEST (Suite, A) { EXPECT_EQ (helperA(), 1); }\n",
             "namespace { int helperB() { return 2; } }\nTEST (Suite, B) { EXPECT_EQ (helperB(), 2); }\n"),
            ("member definitions of the same class",
             "#include \"thing.h\"\nvoid Thing::start() { value = 1; }\n",
             "#include \"thing.h\"\nvoid Thing::stop() { value = 0; }\n"),
            ("the same using-directive",
             "using namespace ombrex::test;\nint a() { return 1; }\n",
             "using namespace ombrex::test;\nint b() { return 2; }\n"),
            ("local variables of one name",
             "int a() { int count = 1; return count; }\n",
             "int b() { int count = 2; return count; }\n"),
            ("names in comments and strings",
             "// helper() is used below\nconst char* a() { return \"helper\"; }\n",
             "namespace { int helper() { return 1; } }\n"),
        ]
        for what, first, second in cases:
            with self.subTest(what):
                self.assertTrue(together({"a.cpp": first, "b.cpp": second}))

    def test_a_source_whose_macros_reach_the_rest_goes_last_one_to_a_batch(self):
        x11 = "#include <X11/Xlib.h>\nint x11() { return None; }\n"
        defines = "#define COUNT 1\nint counted() { return COUNT; }\n"
        leaking = ("a_x11.cpp", "b_defines.cpp")
        found, alone = batches({"a_x11.cpp": x11, "b_defines.cpp": defines, "c.cpp": PLAIN,
                                "d.cpp": PLAIN.replace("plain", "other")})
        self.assertEqual(alone, [])
        self.assertEqual(sorted(name for batch in found for name in batch), ["a_x11.cpp", "b_defines.cpp", "c.cpp", "d.cpp"])
        for batch in found:
            self.assertLessEqual(len([name for name in batch if name in leaking]), 1, batch)
            self.assertTrue(all(name not in leaking for name in batch[:-1]), batch)

    def test_unreadable_sources_and_batches_of_one_are_compiled_alone(self):
        found, alone = batches({"a.cpp": "namespace {\nint broken() {\n", "b.cpp": PLAIN})
        self.assertEqual(found, [])
        self.assertEqual(sorted(alone), ["a.cpp", "b.cpp"])

    def test_sources_fill_as_few_batches_as_their_size_allows(self):
        sources = {"s%d.cpp" % i: "int f%d() { return %d; }\n" % (i, i) for i in range(7)}
        found, alone = batches(sources, size=3)
        self.assertEqual(sorted(len(batch) for batch in found), [2, 2, 3])
        self.assertEqual(alone, [])


if __name__ == "__main__":
    unittest.main()
