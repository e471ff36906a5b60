// The line writer: placeholders, the sticky error state, and text that
// crosses the buffer's end at every offset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LineWriter.h"
#include "NumberFormat.h"

namespace {

// Keeps every chunk; can be told to fail from a given write on.
class RecordingSink final : public ase::OutputSink {
 public:
  bool Write(const char* data, size_t size) override {
    ++writes;
    if (failFromWrite != 0 && writes >= failFromWrite) return false;
    chunks.emplace_back(data, size);
    return true;
  }
  std::string Text() const {
    std::string text;
    for (const std::string& chunk : chunks) text += chunk;
    return text;
  }

  std::vector<std::string> chunks;
  int writes = 0;
  int failFromWrite = 0;  // 0: never
};

// Format calls with the text they must write, by hand.
TEST(LineWriter, PlaceholdersAndPlainText) {
  struct Case {
    const char* label;
    void (*write)(ase::LineWriter&);
    const char* text;
  };
  const Case cases[] = {
      {"plain", [](ase::LineWriter& w) { w.Format("\t\t*MESH_NUMCVERTEX 0\n"); },
       "\t\t*MESH_NUMCVERTEX 0\n"},
      {"ints", [](ase::LineWriter& w) { w.Format("A: %d B: %d C: %d\n", 0, -17, 65535); },
       "A: 0 B: -17 C: 65535\n"},
      {"doubles", [](ase::LineWriter& w) { w.Format("%f\t%f\n", 1.5, -0.0); },
       "1.500000\t0.000000\n"},
      {"texts", [](ase::LineWriter& w) { w.Format("\"%s\" \"%s\"\n", "Rock", ""); },
       "\"Rock\" \"\"\n"},
      {"null text", [](ase::LineWriter& w) { w.Format("[%s]", static_cast<const char*>(nullptr)); },
       "[]"},
      {"percent", [](ase::LineWriter& w) { w.Format("100%% of %d%%\n", 3); }, "100% of 3%\n"},
      {"adjacent", [](ase::LineWriter& w) { w.Format("%d%d%f%s", 1, 2, 0.25, "x"); },
       "120.250000x"},
      {"long text run",
       [](ase::LineWriter& w) { w.Format("abcdefghijklmnopqrstuvwxyz0123456789%d", 9); },
       "abcdefghijklmnopqrstuvwxyz0123456789"
       "9"},
      {"pointer format",
       [](ase::LineWriter& w) {
         const char* format = "\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n";
         w.Format(format, 1, 2, 3, 4);
       },
       "\t\t\t*MESH_TFACE 1\t2\t3\t4\n"},
      {"array ends at its NUL",
       [](ase::LineWriter& w) {
         const char format[16] = "x=%d;\0%d%d%d";
         w.Format(format, 5);
       },
       "x=5;"},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ase::LineWriter writer(sink);
    c.write(writer);
    EXPECT_TRUE(writer.Flush()) << c.label;
    EXPECT_EQ(sink.Text(), c.text) << c.label;
  }
}

// A format that does not match its arguments sets the error state; the
// text around the faulty placeholder is still written.
TEST(LineWriter, MismatchedFormatsFail) {
  struct Case {
    const char* label;
    void (*write)(ase::LineWriter&);
  };
  const Case cases[] = {
      {"missing argument", [](ase::LineWriter& w) { w.Format("%d %d\n", 1); }},
      {"extra argument", [](ase::LineWriter& w) { w.Format("%d\n", 1, 2); }},
      {"int for %f", [](ase::LineWriter& w) { w.Format("%f\n", 1); }},
      {"double for %d", [](ase::LineWriter& w) { w.Format("%d\n", 1.0); }},
      {"text for %d", [](ase::LineWriter& w) { w.Format("%d\n", "1"); }},
      {"unknown conversion", [](ase::LineWriter& w) { w.Format("%x\n", 1); }},
      {"lone percent at the end", [](ase::LineWriter& w) { w.Format("50%", 1); }},
      {"argument after the NUL",
       [](ase::LineWriter& w) {
         const char format[8] = "a\0%d";
         w.Format(format, 1);
       }},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ase::LineWriter writer(sink);
    c.write(writer);
    EXPECT_TRUE(writer.Failed()) << c.label;
    EXPECT_FALSE(writer.Flush()) << c.label;
  }
}

// Lines of every length pattern across many buffer ends: the bytes come out
// in order, none lost or doubled, and no chunk is larger than the buffer.
TEST(LineWriter, TextCrossesTheBufferEndAtEveryOffset) {
  RecordingSink sink;
  std::string expected;
  {
    ase::LineWriter writer(sink);
    char line[200];
    for (int i = 0; i < 60000; ++i) {
      const double x = (i % 7 == 0 ? -1.0 : 1.0) * (i + 1) / 64.0;  // never a zero
      const char* name = (i % 3 == 0) ? "" : (i % 3 == 1 ? "Rock" : "a longer name here");
      switch (i % 4) {
        case 0:
          writer.Format("\t\t\t*MESH_VERTEX %d\t%f\t%f\t%f\n", i, x, 0.5, 1e6 + x);
          std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %d\t%f\t%f\t%f\n", i, x, 0.5,
                        1e6 + x);
          break;
        case 1:
          writer.Format("%d", i % 10);
          std::snprintf(line, sizeof line, "%d", i % 10);
          break;
        case 2:
          writer.Format("*NODE_NAME \"%s\"%%\n", name);
          std::snprintf(line, sizeof line, "*NODE_NAME \"%s\"%%\n", name);
          break;
        default:
          writer.Format("\t}\n");
          std::snprintf(line, sizeof line, "\t}\n");
          break;
      }
      expected += line;
    }
    ASSERT_TRUE(writer.Flush());
  }
  ASSERT_GT(expected.size(), 10 * ase::LineWriter::kBufferSize);
  const std::string text = sink.Text();
  size_t same = 0;
  while (same < text.size() && same < expected.size() && text[same] == expected[same]) ++same;
  EXPECT_EQ(same, expected.size()) << "first difference at byte " << same;
  EXPECT_EQ(text.size(), expected.size());
  for (const std::string& chunk : sink.chunks)
    EXPECT_LE(chunk.size(), ase::LineWriter::kBufferSize);
}

// The writer keeps formats it has parsed by their address; a format array
// whose text has changed since must be written as it reads now.
TEST(LineWriter, FormatArrayRewrittenBetweenLines) {
  RecordingSink sink;
  ase::LineWriter writer(sink);
  char format[24] = "a=%d\n";
  writer.Format(format, 1);
  writer.Format(format, 2);
  std::strcpy(format, "b=%f|%d\n");
  writer.Format(format, 0.5, 3);
  std::strcpy(format, "c=%s\n");  // the same length as the first
  writer.Format(format, "x");
  std::strcpy(format, "d=%d\n");
  writer.Format(format, 4);
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(sink.Text(), "a=1\na=2\nb=0.500000|3\nc=x\nd=4\n");
  std::strcpy(format, "e=%d %d\n");
  writer.Format(format, 5);  // now one argument short
  EXPECT_TRUE(writer.Failed());
}

// More formats in turn than the writer keeps parsed, some of them longer
// than it keeps at all.
TEST(LineWriter, ManyFormatsInTurn) {
  char formats[40][200];
  for (int i = 0; i < 40; ++i) {
    const int padding = i % 4 == 3 ? 170 : i;
    std::snprintf(formats[i], sizeof formats[i], "%*s#%d %%d %%f %%s%%%%\n", padding, "", i);
  }
  RecordingSink sink;
  std::string expected;
  {
    ase::LineWriter writer(sink);
    char line[400];
    for (int round = 0; round < 200; ++round) {
      for (int i = round % 3; i < 40; i += 1 + round % 2) {
        writer.Format(formats[i], round, i / 8.0, "t");
        std::snprintf(line, sizeof line, formats[i], round, i / 8.0, "t");
        expected += line;
      }
    }
    ASSERT_TRUE(writer.Flush());
  }
  EXPECT_TRUE(sink.Text() == expected);
}

// Texts and formats longer than the whole buffer.
TEST(LineWriter, PiecesLongerThanTheBuffer) {
  const std::string longText(3 * ase::LineWriter::kBufferSize + 11, 'n');
  const std::string longFormat(2 * ase::LineWriter::kBufferSize + 5, 'f');
  RecordingSink sink;
  ase::LineWriter writer(sink);
  writer.Format("<%s>\n", longText.c_str());
  writer.Format(longFormat.c_str());
  writer.Format("%d\n", 7);
  ASSERT_TRUE(writer.Flush());
  EXPECT_TRUE(sink.Text() == "<" + longText + ">\n" + longFormat + "7\n");
}

// After the sink refuses a write, nothing more reaches it and Flush reports
// the failure, however much is written after.
TEST(LineWriter, FailedWriteIsSticky) {
  RecordingSink sink;
  sink.failFromWrite = 2;
  ase::LineWriter writer(sink);
  for (int i = 0; i < 100000; ++i)
    writer.Format("\t\t\t*MESH_TVERT %d\t%f\t%f\t0.0000\n", i, 0.25, 0.75);
  EXPECT_TRUE(writer.Failed());
  EXPECT_FALSE(writer.Flush());
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(sink.chunks.size(), 1u);
}

}  // namespace
