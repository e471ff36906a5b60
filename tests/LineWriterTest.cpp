// The line writer: placeholders, line endings, the sticky error state, and
// text that crosses the buffer's end at every offset. Formats that do not
// match their arguments do not compile: see tests/format-misuse/.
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

using LfWriter = ase::BasicLineWriter<ase::LineEnding::Lf>;
using CrLfWriter = ase::BasicLineWriter<ase::LineEnding::CrLf>;

// One Format call and the text it writes in each ending.
struct FormatCase {
  // `write`: a lambda taking `auto& writer`, made a function for each ending.
  template <typename Write>
  FormatCase(const char* name, Write writeBoth, const char* lf, const char* crLf)
      : label(name), write(writeBoth), writeCrLf(writeBoth), text(lf), textCrLf(crLf) {}

  const char* label;
  void (*write)(LfWriter&);
  void (*writeCrLf)(CrLfWriter&);
  const char* text;
  const char* textCrLf;
};

// Format calls with the text they must write, by hand, in both line
// endings: a format's "\n" and a line feed inside a text become the ending.
TEST(LineWriter, PlaceholdersAndPlainText) {
  const FormatCase cases[] = {
      {"plain", [](auto& w) { w.template Format<"\t\t*MESH_NUMCVERTEX 0\n">(); },
       "\t\t*MESH_NUMCVERTEX 0\n", "\t\t*MESH_NUMCVERTEX 0\r\n"},
      {"ints", [](auto& w) { w.template Format<"A: %d B: %d C: %d\n">(0, -17, 65535); },
       "A: 0 B: -17 C: 65535\n", "A: 0 B: -17 C: 65535\r\n"},
      {"narrow ints",
       [](auto& w) {
         w.template Format<"%d %d\n">(static_cast<unsigned short>(65535),
                                      static_cast<unsigned char>(255));
       },
       "65535 255\n", "65535 255\r\n"},
      {"doubles", [](auto& w) { w.template Format<"%f\t%f\n">(1.5, -0.0); }, "1.500000\t0.000000\n",
       "1.500000\t0.000000\r\n"},
      {"texts", [](auto& w) { w.template Format<"\"%s\" \"%s\"\n">("Rock", ""); },
       "\"Rock\" \"\"\n", "\"Rock\" \"\"\r\n"},
      {"null text", [](auto& w) { w.template Format<"[%s]">(static_cast<const char*>(nullptr)); },
       "[]", "[]"},
      {"line feed in a text", [](auto& w) { w.template Format<"<%s>\n">("a\nb\r\n"); },
       "<a\nb\r\n>\n", "<a\r\nb\r\r\n>\r\n"},
      {"percent", [](auto& w) { w.template Format<"100%% of %d%%\n">(3); }, "100% of 3%\n",
       "100% of 3%\r\n"},
      {"percent before a line feed", [](auto& w) { w.template Format<"%%\n%%%d">(1); }, "%\n%1",
       "%\r\n%1"},
      {"adjacent", [](auto& w) { w.template Format<"%d%d%f%s">(1, 2, 0.25, "x"); }, "120.250000x",
       "120.250000x"},
      {"several line feeds", [](auto& w) { w.template Format<"\n\n%d\n\n">(4); }, "\n\n4\n\n",
       "\r\n\r\n4\r\n\r\n"},
      {"long text run",
       [](auto& w) { w.template Format<"abcdefghijklmnopqrstuvwxyz0123456789%d">(9); },
       "abcdefghijklmnopqrstuvwxyz01234567899", "abcdefghijklmnopqrstuvwxyz01234567899"},
      {"empty", [](auto& w) { w.template Format<"">(); }, "", ""},
  };
  for (const FormatCase& c : cases) {
    RecordingSink sink;
    LfWriter writer(sink);
    c.write(writer);
    EXPECT_TRUE(writer.Flush()) << c.label;
    EXPECT_EQ(sink.Text(), c.text) << c.label;

    RecordingSink sinkCrLf;
    CrLfWriter writerCrLf(sinkCrLf);
    c.writeCrLf(writerCrLf);
    EXPECT_TRUE(writerCrLf.Flush()) << c.label;
    EXPECT_EQ(sinkCrLf.Text(), c.textCrLf) << c.label << " (CR LF)";
  }
}

// The text of the file in CR LF form.
std::string WithCrLf(const std::string& text) {
  std::string result;
  for (char ch : text) {
    if (ch == '\n') result += '\r';
    result += ch;
  }
  return result;
}

// Lines of every length pattern across many buffer ends: the bytes come out
// in order, none lost or doubled, and no chunk is larger than the buffer.
template <typename Writer>
void CrossBufferEnds() {
  RecordingSink sink;
  std::string expected;
  {
    Writer writer(sink);
    char line[200];
    for (int i = 0; i < 60000; ++i) {
      const double x = (i % 7 == 0 ? -1.0 : 1.0) * (i + 1) / 64.0;  // never a zero
      const char* name = (i % 3 == 0) ? "" : (i % 3 == 1 ? "Rock" : "a longer\nname here");
      switch (i % 4) {
        case 0:
          writer.template Format<"\t\t\t*MESH_VERTEX %d\t%f\t%f\t%f\n">(i, x, 0.5, 1e6 + x);
          std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %d\t%f\t%f\t%f\n", i, x, 0.5,
                        1e6 + x);
          break;
        case 1:
          writer.template Format<"%d">(i % 10);
          std::snprintf(line, sizeof line, "%d", i % 10);
          break;
        case 2:
          writer.template Format<"*NODE_NAME \"%s\"%%\n">(name);
          std::snprintf(line, sizeof line, "*NODE_NAME \"%s\"%%\n", name);
          break;
        default:
          writer.template Format<"\t}\n">();
          std::snprintf(line, sizeof line, "\t}\n");
          break;
      }
      expected += line;
    }
    ASSERT_TRUE(writer.Flush());
  }
  if (Writer::kLineEnding == ase::LineEnding::CrLf) expected = WithCrLf(expected);
  ASSERT_GT(expected.size(), 10 * Writer::kBufferSize);
  const std::string text = sink.Text();
  size_t same = 0;
  while (same < text.size() && same < expected.size() && text[same] == expected[same]) ++same;
  EXPECT_EQ(same, expected.size()) << "first difference at byte " << same;
  EXPECT_EQ(text.size(), expected.size());
  for (const std::string& chunk : sink.chunks) EXPECT_LE(chunk.size(), Writer::kBufferSize);
}

TEST(LineWriter, TextCrossesTheBufferEndAtEveryOffset) { CrossBufferEnds<LfWriter>(); }
TEST(LineWriter, TextCrossesTheBufferEndAtEveryOffsetInCrLf) { CrossBufferEnds<CrLfWriter>(); }

// FormatRecalled writes what Format writes, whether the line is copied from
// the memo or formatted: lines repeated from a small pool (so that most are
// copies), among them ones too long to keep, arguments alike in value but
// not in bits (-0.0 and 0.0), and lines of other lengths between them, so
// that copies meet the buffer's end at many offsets.
template <typename Writer>
void RecalledLinesMatchFormattedOnes() {
  RecordingSink recalledSink;
  RecordingSink formattedSink;
  {
    Writer recalled(recalledSink);
    Writer formatted(formattedSink);
    ase::LineMemo<4, 64, int, double, double, double> memo;
    const double pool[][3] = {{0.5, -0.25, 1.0},     {0.0, 1.0, 0.0},      {-0.0, 1.0, 0.0},
                              {1e30, 2.5, -3.0},     {0.333333, 0.1, 0.2}, {-1.0 / 128, 0.0, 7.0},
                              {4095.9999, -1.5, 2.0}};
    for (int i = 0; i < 200000; ++i) {
      // Three vertices at a time, each three times; every 4 lines they
      // get other normals, while still kept.
      const int vertex = i % 3 + 3 * ((i / 9) % 4);
      const double* n = pool[(vertex + i / 4) % 7];
      recalled.template FormatRecalled<"\t\t\t\t*MESH_VERTEXNORMAL %d\t%f\t%f\t%f\n">(
          memo, vertex, n[0], n[1], n[2]);
      formatted.template Format<"\t\t\t\t*MESH_VERTEXNORMAL %d\t%f\t%f\t%f\n">(vertex, n[0], n[1],
                                                                               n[2]);
      if (i % 13 == 0) {
        recalled.template Format<"x%d\n">(i);
        formatted.template Format<"x%d\n">(i);
      }
    }
    ASSERT_TRUE(recalled.Flush());
    ASSERT_TRUE(formatted.Flush());
  }
  const std::string expected = formattedSink.Text();
  ASSERT_GT(expected.size(), 20 * Writer::kBufferSize);
  EXPECT_TRUE(recalledSink.Text() == expected);
  for (const std::string& chunk : recalledSink.chunks) EXPECT_LE(chunk.size(), Writer::kBufferSize);
}

TEST(LineWriter, RecalledLinesMatchFormattedOnes) { RecalledLinesMatchFormattedOnes<LfWriter>(); }
TEST(LineWriter, RecalledLinesMatchFormattedOnesInCrLf) {
  RecalledLinesMatchFormattedOnes<CrLfWriter>();
}

// Texts longer than the whole buffer, with a line feed at every place
// relative to the buffer's end.
TEST(LineWriter, TextsLongerThanTheBuffer) {
  const std::string longText(3 * ase::LineWriter::kBufferSize + 11, 'n');
  std::string feeds;
  for (size_t i = 0; i < 2 * ase::LineWriter::kBufferSize; ++i) feeds += i % 5 == 0 ? '\n' : 'f';
  RecordingSink sink;
  RecordingSink sinkCrLf;
  LfWriter writer(sink);
  CrLfWriter writerCrLf(sinkCrLf);
  for (int shift = 0; shift < 3; ++shift) {
    writer.Format<"<%s>\n">(longText.c_str());
    writer.Format<"%s%d\n">(feeds.c_str() + shift, 7);
    writerCrLf.Format<"<%s>\n">(longText.c_str());
    writerCrLf.Format<"%s%d\n">(feeds.c_str() + shift, 7);
  }
  ASSERT_TRUE(writer.Flush());
  ASSERT_TRUE(writerCrLf.Flush());
  std::string expected;
  for (size_t shift = 0; shift < 3; ++shift)
    expected += "<" + longText + ">\n" + feeds.substr(shift) + "7\n";
  EXPECT_TRUE(sink.Text() == expected);
  EXPECT_TRUE(sinkCrLf.Text() == WithCrLf(expected));
}

// After the sink refuses a write, nothing more reaches it and Flush reports
// the failure, however much is written after.
TEST(LineWriter, FailedWriteIsSticky) {
  RecordingSink sink;
  sink.failFromWrite = 2;
  ase::LineWriter writer(sink);
  for (int i = 0; i < 100000; ++i)
    writer.Format<"\t\t\t*MESH_TVERT %d\t%f\t%f\t0.0000\n">(i, 0.25, 0.75);
  EXPECT_FALSE(writer.Flush());
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(sink.chunks.size(), 1u);
}

}  // namespace
