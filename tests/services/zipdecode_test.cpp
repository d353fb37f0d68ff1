// One decoder for a whole run: members of every method in turn, damaged members among them, and
// what each leaves in the buffers, zlib's state or the legacy tables must not reach the next.
#include "services/zipdecode.h"
#include "services/zipreader.h"

#include "tests/services/zipbuilder.h"
#include "tests/services/ziptestfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes least significant bit first, as the ZIP methods read.
class BITWRITER {
public:
    void Put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            Pending |= ((value >> i) & 1u) << Filled;
            if (++Filled == 8) Flush();
        }
    }
    // A Shannon-Fano code: its most significant bit comes first.
    void PutCode(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i) Put(code >> i, 1);
    }
    std::string Bytes()
    {
        if (Filled > 0) Flush();
        return Out;
    }

private:
    void Flush()
    {
        Out += static_cast<char>(Pending);
        Pending = 0;
        Filled = 0;
    }
    std::string Out;
    uint32_t Pending = 0;
    int Filled = 0;
};

// The encoders write literals only (and the back references a test asks for): enough for the
// decoders to run their whole machinery of tables and window.

std::string Shrink(const std::string& data)
{
    BITWRITER bits;
    for (unsigned char c : data) bits.Put(c, 9);
    return bits.Bytes();
}

constexpr unsigned char DLE = 144;

// Reduce's byte stream before the follower sets' coding: literals with DLE escaped.
std::string Escaped(const std::string& data)
{
    std::string out;
    for (char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == DLE) out += '\0';
    }
    return out;
}

// Empty follower sets: every byte follows as 8 plain bits.
std::string Reduce(const std::string& stream)
{
    BITWRITER bits;
    for (int i = 0; i < 256; ++i) bits.Put(0, 6);
    for (unsigned char c : stream) bits.Put(c, 8);
    return bits.Bytes();
}

// Implode with trees of equal code lengths: symbol s of n has the code n - 1 - s. A leading back
// reference of distance low + 1 and length copyLength reaches before the member's start.
std::string Implode(const std::string& data, uint16_t flags, uint32_t low = 0,
                    uint32_t lengthCode = 0)
{
    bool literalTree = (flags & 4) != 0;
    int lowBits = (flags & 2) != 0 ? 7 : 6;
    BITWRITER bits;
    if (literalTree) {
        bits.Put(15, 8);  // 16 groups of 16 codes of 8 bits
        for (int g = 0; g < 16; ++g) bits.Put(0xF7, 8);
    }
    for (int tree = 0; tree < 2; ++tree) {
        bits.Put(3, 8);  // 4 groups of 16 codes of 6 bits
        for (int g = 0; g < 4; ++g) bits.Put(0xF5, 8);
    }
    if (lengthCode > 0) {
        bits.Put(0, 1);
        bits.Put(low, lowBits);
        bits.PutCode(63, 6);  // distance high bits 0
        bits.PutCode(63 - lengthCode, 6);
    }
    for (unsigned char c : data) {
        bits.Put(1, 1);
        if (literalTree)
            bits.PutCode(255u - c, 8);
        else
            bits.Put(c, 8);
    }
    return bits.Bytes();
}

// Text with runs, and a stretch that does not compress: deflate then keeps its window busy.
std::string Sample(size_t size, uint32_t seed)
{
    std::string out;
    uint32_t x = seed;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        if ((x >> 16) % 4 == 0) {
            out += "member after member through one decoder ";
        } else {
            out += static_cast<char>(x >> 24);
        }
    }
    out.resize(size);
    return out;
}

class BYTESIN : public ZIPINPUT {
public:
    explicit BYTESIN(const std::string& data) : Data(data) {}
    long Read(uint8_t* buffer, size_t size) override
    {
        size_t count = std::min(size, Data.size() - Position);
        std::memcpy(buffer, Data.data() + Position, count);
        Position += count;
        return static_cast<long>(count);
    }

private:
    const std::string& Data;
    size_t Position = 0;
};

class BYTESOUT : public ZIPOUTPUT {
public:
    bool Write(const uint8_t* data, size_t size) override
    {
        Data.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    std::string Data;
};

struct STREAM {
    std::string Label;
    uint16_t Method;
    uint16_t Flags;
    std::string Packed;
    std::string Expected;
    ZIPDECODE Result = ZIPDECODE::OK;
    uint64_t Size = 0;        // declared size when it differs from Expected's
    uint64_t PackedSize = 0;  // declared compressed size when it differs from Packed's
};

std::vector<STREAM> GoodStreams()
{
    std::string text = Sample(5000, 1) + std::string(3, static_cast<char>(DLE));
    std::string big = Sample(700000, 2);  // more than one buffer of output
    std::vector<STREAM> streams = {
        {"stored", 0, 0, text, text},
        {"stored big", 0, 0, big, big},
        {"deflated", 8, 0, ZIPBUILDER::Deflate(text), text},
        {"deflated big", 8, 0, ZIPBUILDER::Deflate(big), big},
        // Bytes after the end of the deflate data are the member's and no one else's.
        {"deflated, trailing bytes", 8, 0, ZIPBUILDER::Deflate("short") + "trailing", "short"},
        {"deflated empty", 8, 0, ZIPBUILDER::Deflate(""), ""},
        {"shrunk", 1, 0, Shrink(text), text},
        {"imploded 4K", 6, 0, Implode(text, 0), text},
        {"imploded 8K, literal tree", 6, 6, Implode(text, 6), text},
        // A back reference before the start reads zeros, not the previous member's output.
        {"imploded, reference before start", 6, 0, Implode("tail", 0, 9, 3),
         std::string(5, '\0') + "tail"},
        {"reduced, reference before start", 2, 0, Reduce("\x90\x02\x09" + Escaped("tail")),
         std::string(5, '\0') + "tail"},
    };
    for (uint16_t factor = 1; factor <= 4; ++factor) {
        uint16_t method = static_cast<uint16_t>(1 + factor);
        streams.push_back(
            {"reduced " + std::to_string(factor), method, 0, Reduce(Escaped(text)), text});
    }
    return streams;
}

void DecodeAndCheck(ZIPDECODER& decoder, const STREAM& stream)
{
    SCOPED_TRACE(stream.Label);
    BYTESIN input(stream.Packed);
    BYTESOUT output;
    uint64_t size = stream.Size != 0 ? stream.Size : stream.Expected.size();
    uint64_t packedSize = stream.PackedSize != 0 ? stream.PackedSize : stream.Packed.size();
    ZIPDECODE result =
        decoder.Decode(stream.Method, stream.Flags, packedSize, size, input, output);
    EXPECT_EQ(result, stream.Result);
    if (stream.Result == ZIPDECODE::OK) {
        EXPECT_TRUE(output.Data == stream.Expected);
    }
}

TEST(ZipDecoder, OneDecoderRunsEveryMethodInAnyOrder)
{
    std::vector<STREAM> streams = GoodStreams();
    ZIPDECODER decoder;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (const STREAM& stream : streams) DecodeAndCheck(decoder, stream);
        // Each member now follows a different one.
        std::reverse(streams.begin(), streams.end());
        if (round == 1) std::rotate(streams.begin(), streams.begin() + 5, streams.end());
    }
}

TEST(ZipDecoder, MembersAfterADamagedOneStillDecode)
{
    std::string text = Sample(40000, 3);
    std::string deflated = ZIPBUILDER::Deflate(text);
    std::string badTree = Implode(text, 0);
    badTree[0] = '\xFF';  // the length tree gets more codes than it has symbols
    std::vector<STREAM> damaged = {
        {"deflated, cut", 8, 0, deflated.substr(0, deflated.size() / 2), text,
         ZIPDECODE::TRUNCATED},
        {"deflated, longer than declared", 8, 0, deflated, text, ZIPDECODE::TOOLONG, 100},
        {"deflated, invalid block type", 8, 0, std::string("\x07garbage", 8), text,
         ZIPDECODE::BADDATA},
        {"stored, cut", 0, 0, text.substr(0, 100), text, ZIPDECODE::TRUNCATED, 1000, 1000},
        {"shrunk, code not yet defined", 1, 0, Shrink("ab") + std::string(4, '\xFF'), text,
         ZIPDECODE::BADDATA},
        {"reduced, cut in the follower sets", 5, 0, Reduce(text).substr(0, 50), text,
         ZIPDECODE::TRUNCATED},
        {"imploded, bad tree", 6, 0, badTree, text, ZIPDECODE::BADDATA},
    };
    std::vector<STREAM> good = GoodStreams();
    ZIPDECODER decoder;
    for (const STREAM& bad : damaged) {
        SCOPED_TRACE(bad.Label);
        DecodeAndCheck(decoder, bad);
        for (const STREAM& stream : good) DecodeAndCheck(decoder, stream);
    }
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Through the reader, with one decoder for two runs as UNZIPPER keeps it: the damaged member is
// reported and leaves no file, every other member arrives whole (the reader checks its CRC).
TEST(ZipDecoderRun, ExtractionGoesOnAfterADamagedMember)
{
    std::string text = Sample(20000, 4);
    std::string big = Sample(600000, 5);
    ZIPBUILDER builder;
    builder.Add({.Name = "big.dat", .Data = big, .Method = 8})
        .Add({.Name = "damaged.dat", .Data = big, .Method = 8, .DeclaredSize = 1000})
        .Add({.Name = "after/deflated.txt", .Data = text, .Method = 8})
        .Add({.Name = "after/stored.txt", .Data = text})
        .Add({.Name = "after/shrunk.txt", .Data = text, .Method = 1, .Packed = Shrink(text)})
        .Add({.Name = "after/reduced.txt", .Data = text, .Method = 5,
              .Packed = Reduce(Escaped(text))})
        .Add({.Name = "after/imploded.txt", .Data = text, .Method = 6, .Flags = 6,
              .Packed = Implode(text, 6)});
    std::vector<uint8_t> bytes = builder.Build();
    ZIPMEMORYIN source(bytes.data(), bytes.size());
    ZIPDIRECTORY directory;
    ASSERT_EQ(ZipReadDirectory(source, directory), ZIP_OK);
    ZIPTESTFOLDER scratch;
    fs::path out = scratch.Fresh();
    ZIPDECODER decoder;

    EXPECT_EQ(ZipExtract(source, directory, {}, out.string(), &decoder), ZIP_ERROR);
    EXPECT_FALSE(fs::exists(out / "damaged.dat"));
    EXPECT_TRUE(ReadFile(out / "big.dat") == big);
    for (const char* name : {"deflated.txt", "stored.txt", "shrunk.txt", "reduced.txt",
                             "imploded.txt"}) {
        EXPECT_TRUE(ReadFile(out / "after" / name) == text) << name;
    }

    fs::remove(out / "big.dat");
    EXPECT_EQ(ZipExtract(source, directory, {"damaged.dat"}, out.string(), &decoder), ZIP_ERROR);
    EXPECT_EQ(ZipExtract(source, directory, {"big.dat"}, out.string(), &decoder), ZIP_OK);
    EXPECT_TRUE(ReadFile(out / "big.dat") == big);
}

// Files are created before their folders are looked at; a folder is made when that fails.
TEST(ZipDecoderRun, FoldersAreMadeWhereCreatingTheFileFails)
{
    ZIPBUILDER builder;
    builder.Add({.Name = "a/b/c/deep.txt", .Data = "deep", .Method = 8})
        .Add({.Name = "a/b/next.txt", .Data = "next"})
        .Add({.Name = "plain", .Data = "a file"})
        .Add({.Name = "plain/under.txt", .Data = "no folder can be made here"});
    std::vector<uint8_t> bytes = builder.Build();
    ZIPMEMORYIN source(bytes.data(), bytes.size());
    ZIPDIRECTORY directory;
    ASSERT_EQ(ZipReadDirectory(source, directory), ZIP_OK);
    ZIPTESTFOLDER scratch;
    fs::path out = scratch.Fresh() / "missing" / "target";

    EXPECT_EQ(ZipExtract(source, directory, {}, out.string()), ZIP_OUTPUTFAIL);
    EXPECT_EQ(ReadFile(out / "a" / "b" / "c" / "deep.txt"), "deep");
    EXPECT_EQ(ReadFile(out / "a" / "b" / "next.txt"), "next");
    EXPECT_EQ(ReadFile(out / "plain"), "a file");
    EXPECT_EQ(scratch.EntriesBesideTarget(), 0u);
}

}  // namespace
