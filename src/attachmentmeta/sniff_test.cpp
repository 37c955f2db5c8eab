/*
 * Runs sniffMediaType over a table of short byte strings and compares each answer with the exact
 * media type expected. Beside the signatures stand near misses, such as a tag cut off at the end
 * or a lone frame header, which must fall back to plain text or octet-stream.
 */
#include "attachmentmeta/sniff.h"

#include <gtest/gtest.h>

namespace ozmira::attachmentmeta {
namespace {

using namespace std::string_literals;

// An MPEG-1 Layer III frame header at 128 kbit/s and 44.1 kHz, no padding:
// its frame is 417 bytes long.
const std::string kMP3Header = "\xFF\xFB\x90\x00"s;

// Puts the second header secondAt bytes after the start of the first: 4 header bytes, then
// secondAt - 4 of filler. At 417 it begins right where the first frame ends; at 300 it lands
// inside that frame and confirms nothing. secondAt must be at least 4, or the subtraction wraps.
std::string mp3Frames(size_t secondAt) {
  std::string data = kMP3Header + std::string(secondAt - 4, '\x11');
  return data + kMP3Header + std::string(8, '\x11');
}

TEST(SniffMediaType, Signatures) {
  struct Case {
    std::string name, header, want;
  };
  // Rows that hold a NUL need the s suffix, since a plain literal would end at the first one.
  // Literals such as "\x20" "AIFFCOMM" are split because a hex escape swallows every hex digit
  // after it. In the mp4 rows the size 0x18 matches the 24 bytes given; the overlong box claims
  // 4096 with 12 present.
  const Case cases[] = {
      {"plain text", "hello, world\n", "text/plain; charset=utf-8"},
      {"text with tabs and form feeds", "a\tb\x0c\r\n\x1b[0m", "text/plain; charset=utf-8"},
      {"invalid UTF-8 is still text", "caf\xe9 \xff", "text/plain; charset=utf-8"},
      {"a NUL makes binary", "abc\0def"s, "application/octet-stream"},
      {"a low control byte makes binary", "abc\x01", "application/octet-stream"},
      {"html after white space", " \n\t<!DOCTYPE html><p>", "text/html"},
      {"html tag in any case", "<HtMl>", "text/html"},
      {"html comment", "<!-- note -->", "text/html"},
      {"a tag needs a space or >", "<bold>", "text/plain; charset=utf-8"},
      {"a tag cut off at the end", "<p", "text/plain; charset=utf-8"},
      {"xml", "\n<?xml version=\"1.0\"?>", "text/xml"},
      {"pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "application/pdf"},
      {"pdf only at the very start", " %PDF-1.7", "text/plain; charset=utf-8"},
      {"postscript", "%!PS-Adobe-3.0", "application/postscript"},
      {"utf-8 bom", "\xEF\xBB\xBFhi", "text/plain; charset=utf-8"},
      {"utf-16le bom", "\xFF\xFEh\0i\0"s, "text/plain; charset=utf-16le"},
      {"utf-16be bom", "\xFE\xFF\0h\0i"s, "text/plain; charset=utf-16be"},
      {"png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "image/png"},
      {"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"gif", "GIF89a\x01\0\x01\0"s, "image/gif"},
      {"bmp", "BM\x36\0\0\0"s, "image/bmp"},
      {"icon", "\0\0\x01\0\x01\0"s, "image/x-icon"},
      {"webp", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
      {"wave", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wave"},
      {"avi", "RIFF\x24\0\0\0" "AVI LIST"s, "video/avi"},
      {"aiff", "FORM\0\0\0\x20" "AIFFCOMM"s, "audio/aiff"},
      {"mp3 with a tag", "ID3\x04\0\0\0\0\0\0"s, "audio/mpeg"},
      {"mp3 without a tag", mp3Frames(417), "audio/mpeg"},
      {"one lone frame header is not mp3", mp3Frames(300), "application/octet-stream"},
      {"ogg", "OggS\0\x02"s, "application/ogg"},
      {"midi", "MThd\0\0\0\x06\0\x01"s, "audio/midi"},
      {"mp4 major brand", "\0\0\0\x18" "ftypmp42\0\0\0\0isomavc1"s, "video/mp4"},
      {"mp4 compatible brand", "\0\0\0\x18" "ftypisom\0\0\x02\0mp41avc1"s, "video/mp4"},
      {"ftyp box longer than the header", "\0\0\x10\0ftypmp42"s, "application/octet-stream"},
      {"webm", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"s, "video/webm"},
      {"matroska is not webm", "\x1A\x45\xDF\xA3\x9F\x42\x82\x88matroska"s, "application/octet-stream"},
      {"gzip", "\x1F\x8B\x08\0\0\0"s, "application/x-gzip"},
      {"zip", "PK\x03\x04\x14\0"s, "application/zip"},
      {"rar 4", "Rar!\x1A\x07\0\xCF"s, "application/x-rar-compressed"},
      {"rar 5", "Rar!\x1A\x07\x01\0"s, "application/x-rar-compressed"},
      {"elf", "\x7F" "ELF\x02\x01\x01\0"s, "application/octet-stream"},
  };
  // EXPECT lets the remaining rows run after a failure, and the name tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(sniffMediaType(c.header), c.want) << c.name;
}

}  // namespace
}  // namespace ozmira::attachmentmeta
