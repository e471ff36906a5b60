// The file's text of a number, from the export's own formatter.
#ifndef TESTS_SUPPORT_NUMBER_TEXT_H
#define TESTS_SUPPORT_NUMBER_TEXT_H

#include <string>

namespace testing_support {

std::string FixedText(double value);
std::string IntText(int value);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_NUMBER_TEXT_H
