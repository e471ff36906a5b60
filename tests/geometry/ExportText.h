// Runs whole exports in memory-backed tests: a model goes in, the text of the
// file that the export core wrote comes out.
#ifndef TESTS_GEOMETRY_EXPORT_TEXT_H
#define TESTS_GEOMETRY_EXPORT_TEXT_H

#include <string>
#include <vector>

#include "msModelLib.h"

namespace geometry_tests {

// Exports `model` through the export core and returns the file's bytes in
// `text`, then destroys the model. False (and `text` says why) when the
// export did not write the whole file.
bool ExportToText(ModelHandle model, std::string& text);

// Loads tests/golden/`name`.json; fails the calling test (and returns null)
// when the description does not load.
ModelHandle LoadGoldenModel(const std::string& name);

// The bytes of tests/golden/`name`, or "" when it cannot be read.
std::string ReadGoldenFile(const std::string& name);

// The text split after each line feed; a last line without one is kept.
std::vector<std::string> SplitLines(const std::string& text);

// "" when the two texts are equal; otherwise the number of the first line
// that differs and both versions of it, tabs shown as \t.
std::string FirstDifference(const std::string& expected, const std::string& actual);

// The lines strictly between `opening` (a whole line, without its line feed)
// and the next line "\t\t}" after it; empty when `opening` does not occur.
// `occurrence` picks the n-th such block in the file, counting from 0.
std::vector<std::string> BlockAfter(const std::string& text, const std::string& opening,
                                    int occurrence = 0);

}  // namespace geometry_tests

#endif  // TESTS_GEOMETRY_EXPORT_TEXT_H
