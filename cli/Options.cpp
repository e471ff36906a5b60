#include "Options.h"

#include <getopt.h>

#include <cstdio>

#include "ArgumentFiles.h"
#include "CollisionArguments.h"
#include "Messages.h"
#include "OptionList.h"
#include "Paths.h"
#include "Usage.h"
#include "WholeNumber.h"
#ifdef ASE_WITH_IMPORT
#include "CommandImport.h"
#endif

namespace cli {

namespace {

// The value getopt_long returns for the option of `row`: its letter, or a
// number above every letter.
int CodeOf(size_t row) {
  const char letter = OptionRows()[row].shortName;
  return letter != '\0' ? static_cast<unsigned char>(letter) : 256 + static_cast<int>(row);
}

// The row of the option getopt_long returned as `code`, or -1.
int RowOf(int code) {
  for (size_t row = 0; row < OptionRows().size(); ++row) {
    if (CodeOf(row) == code) return static_cast<int>(row);
  }
  return -1;
}

// Names "a", "b" and "c" as "--a, --b or --c".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += i + 1 == names.size() ? " or " : ", ";
    joined += "--" + names[i];
  }
  return joined;
}

// The usage error for the argument `argument` that getopt_long did not
// take, `letter` the short option it stopped at (0 for a long one).
int RefusedOption(const std::string& argument, int letter) {
  if (argument.compare(0, 2, "--") != 0 || letter > 0) {
    const int row = RowOf(letter);
    if (row >= 0) {
      // A long option given a value that it takes none of.
      return UsageError(std::string("--") + OptionRows()[static_cast<size_t>(row)].longName +
                        " takes no value");
    }
    return UsageError(std::string("unknown option -") + static_cast<char>(letter));
  }
  const std::string name = argument.substr(2, argument.find('=') - 2);
  const std::vector<std::string> starting = LongNamesStartingWith(name);
  if (starting.size() > 1) {
    return UsageError("ambiguous option --" + name + ": " + JoinNames(starting));
  }
  if (starting.size() == 1) return UsageError("--" + starting[0] + " takes no value");
  const std::vector<std::string> nearest = NearestLongNames(name);
  if (nearest.empty()) return UsageError("unknown option --" + name);
  return UsageError("unknown option --" + name + "; did you mean " + JoinNames(nearest) + "?");
}

// Takes the option `row`, written `typed` ("-j" or "--jobs"), with its
// value (null for an option without one). Returns -1 to go on, else the
// exit status.
int TakeOption(const OptionRow& row, const std::string& typed, const char* given,
               Options& options) {
  const std::string name = row.longName;
  const std::string option = "--" + name;
  const std::string value = given != nullptr ? given : "";
  if (name == "help") {
    PrintHelp(stdout);
    return 0;
  } else if (name == "version") {
    std::printf("ase-export %s\n", ASE_EXPORT_VERSION);
    return 0;
  } else if (name == "formats") {
#ifdef ASE_WITH_IMPORT
    PrintReadableFormats(stdout);
#else
    std::puts("json");
#endif
    return 0;
  } else if (name == "output") {
    if (!options.output.empty()) return UsageError("more than one output path");
    options.output = value;
    if (options.output.empty()) return UsageError("the output path is empty");
  } else if (name == "jobs") {
    unsigned long jobs = 0;
    if (!ParseWholeNumber<unsigned long>(value, 1, kMaxJobs, jobs)) {
      return UsageError("-j takes a number of files at a time from 1 to " +
                        std::to_string(kMaxJobs) + ", not '" + value + "'");
    }
    options.jobs = static_cast<unsigned>(jobs);
  } else if (name == "time-limit") {
    if (!ParseWholeNumber<unsigned long>(value, 1, 1000000, options.importSeconds)) {
      return UsageError("--time-limit takes a whole number of seconds from 1 to 1000000, not '" +
                        value + "'");
    }
  } else if (name == "read-root") {
    if (!IsDirectory(value)) {
      return UsageError("--read-root must name an existing directory: " + value);
    }
    options.readRoots.push_back(value);
  } else if (name == "up") {
    const struct {
      const char* name;
      UpAxis axis;
    } axes[] = {{"x", UpAxis::X},       {"y", UpAxis::Y},       {"z", UpAxis::Z},
                {"-x", UpAxis::MinusX}, {"-y", UpAxis::MinusY}, {"-z", UpAxis::MinusZ}};
    options.up = UpAxis::ByFormat;
    for (const auto& axis : axes) {
      if (value == axis.name) options.up = axis.axis;
    }
    if (options.up == UpAxis::ByFormat) {
      return UsageError("--up takes x, y, z, -x, -y or -z, not '" + value + "'");
    }
  } else if (name == "preview" || name == "preview-by" || name == "preview-size") {
#ifdef ASE_WITH_PREVIEW
    const std::string problem = TakePreviewOption(option, value, options.preview);
    if (!problem.empty()) return UsageError(problem);
#else
    return UsageError(option + ": this ase-export is built without the preview");
#endif
  } else if (name == "recursive") {
    options.recursive = true;
  } else if (name == "quiet") {
    options.quiet = true;
  } else if (name == "files-from") {
    const std::string problem = ReadFileList(value, options.inputs);
    if (!problem.empty()) return UsageError(problem);
  } else if (name == "no-clobber") {
    options.noClobber = true;
  } else if (name == "newer") {
    options.newer = true;
  } else if (name == "watch") {
    options.watch = true;
  } else if (name == "verbose") {
    options.verbose = true;
  } else if (name == "textures" || name == "report" || name == "depfile") {
    std::string& path = name == "textures" ? options.textures
                        : name == "report" ? options.report
                                           : options.depFile;
    if (!path.empty()) return UsageError("more than one " + option);
    path = value;
    if (path.empty()) return UsageError("the path after " + option + " is empty");
  } else if (IsShapeOption(option)) {
    const std::string problem = TakeShapeOption(option, value, options.shape);
    if (!problem.empty()) return UsageError(problem);
  } else if (IsCollisionOption(option)) {
    const std::string problem = TakeCollisionOption(option, value, options.collision);
    if (!problem.empty()) return UsageError(problem);
  } else {
    return UsageError("unknown option " + typed);
  }
  return -1;
}

// What getopt_long is given for the rows of OptionList: the short options
// and the long ones.
struct GetoptTables {
  std::string shortOptions;
  std::vector<option> longOptions;
};

GetoptTables TablesOfRows() {
  // "-": inputs come back in their place, as code 1; ":": a missing value
  // is told apart from an unknown option.
  GetoptTables tables{"-:", {}};
  const std::vector<OptionRow>& rows = OptionRows();
  for (size_t row = 0; row < rows.size(); ++row) {
    const int takes = rows[row].value != nullptr ? required_argument : no_argument;
    if (rows[row].shortName != '\0') {
      tables.shortOptions += rows[row].shortName;
      if (takes == required_argument) tables.shortOptions += ':';
    }
    tables.longOptions.push_back(option{rows[row].longName, takes, nullptr, CodeOf(row)});
  }
  tables.longOptions.push_back(option{nullptr, 0, nullptr, 0});
  return tables;
}

// Reads the options and inputs of `arguments` (those of ArgumentFiles
// expanded) with getopt_long. Returns -1 to go on, else the exit status.
int ReadOptions(std::vector<std::string>& arguments, Options& options) {
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const int count = static_cast<int>(arguments.size());
  const GetoptTables tables = TablesOfRows();
  const std::vector<OptionRow>& rows = OptionRows();
  opterr = 0;
  optind = 1;
  int code = 0;
  while ((code = getopt_long(count, pointers.data(), tables.shortOptions.c_str(),
                             tables.longOptions.data(), nullptr)) != -1) {
    // The argument the option came in (getopt_long has gone past it unless
    // more letters of a bundle follow).
    const char* const came = pointers[static_cast<size_t>(optind - 1)];
    const std::string argument = came != nullptr ? came : "";
    if (code == 1) {
      options.inputs.push_back(optarg);
      continue;
    }
    if (code == '?') return RefusedOption(argument, optopt);
    const bool missing = code == ':';
    const int row = RowOf(missing ? optopt : code);
    if (row < 0) return RefusedOption(argument, optopt);
    const OptionRow& taken = rows[static_cast<size_t>(row)];
    const std::string typed = argument.compare(0, 2, "--") == 0 || taken.shortName == '\0'
                                  ? std::string("--") + taken.longName
                                  : std::string("-") + taken.shortName;
    // mingw-w64's getopt_long returns ':' for a value given to an option
    // that takes none, where glibc's returns '?'.
    if (missing && taken.value == nullptr) return RefusedOption(argument, optopt);
    if (missing) return UsageError(typed + " " + taken.needs);
    const int status = TakeOption(taken, typed, optarg, options);
    if (status >= 0) return status;
  }
  for (int i = optind; i < count; ++i) options.inputs.push_back(arguments[static_cast<size_t>(i)]);
  return -1;
}

// The options that do not go together, or are missing one they need.
// Returns -1 to go on, else the status of the usage error.
int CheckTogether(const Options& options) {
  if (options.inputs.empty()) return UsageError("no input file");
  if (options.output == kStandardOutput && options.inputs.size() > 1) {
    return UsageError(
        "-o - writes one input's file to standard output; several inputs need a "
        "directory");
  }
  if (!options.output.empty() && !IsRegularTarget(options.output) &&
      !options.preview.pngPath.empty()) {
    return UsageError("--preview draws the ASE file read back from a file, not from -o " +
                      options.output);
  }
  // Standard output takes one document: compared by the file it is, so that
  // no spelling of it (/dev/stdout, /dev/fd/1, a link) gets both.
  if (!options.report.empty() && NamesStandardOutput(options.report) &&
      options.inputs.size() == 1) {
    const std::string output = OutputPathOf(options.inputs[0], options.output, false);
    if (NamesStandardOutput(output)) {
      return UsageError("--report " + options.report + " and " +
                        (options.output.empty() ? "the ASE file " : "-o ") + output +
                        " would both write to standard output");
    }
  }
  if (options.watch && options.output == kStandardOutput) {
    return UsageError("--watch writes its files again and again, not to -o -");
  }
  if (options.preview.optionSeen && options.preview.pngPath.empty()) {
    return UsageError("--preview-by and --preview-size need --preview");
  }
  const std::string collisionProblem = CollisionRequestProblem(options.collision);
  if (!collisionProblem.empty()) return UsageError(collisionProblem);
  return -1;
}

}  // namespace

int ParseArguments(int argc, char** argv, Options& options) {
  std::vector<std::string> arguments(argv, argv + argc);
  const std::string expansionProblem = ExpandArgumentFiles(arguments);
  if (!expansionProblem.empty()) return UsageError(expansionProblem);
  if (const int status = ReadOptions(arguments, options); status >= 0) return status;
  return CheckTogether(options);
}

}  // namespace cli
