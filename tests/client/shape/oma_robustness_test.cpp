/*
 * Feeds every OMA converter damaged and random inputs and checks only that nothing goes out of
 * bounds and that each result keeps its form, never its values. The inputs start from seed texts:
 * a driver-style text with 1000 right and 400 left radii, its binary form, and short hand-made
 * texts with escapes and bad or huge counts. Each seed also yields 25 damaged copies, and 40 noise
 * texts follow. Every input then goes through normalizing, importing, hex parsing into large and
 * tiny buffers, ASCII conversion, hex reading and first-radius repair.
 */
#include "oma_test_texts.h"
#include "shape/hex_text.h"
#include "shape/oma_shape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lumetra {
namespace {

// True when every character is an uppercase hex digit; an empty text also counts as hex.
bool IsHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

// Every converter on damaged texts: valid texts with bytes changed, cut
// short or repeated, and plain noise. Nothing may read or write out of
// bounds (the sanitizer build checks that) and the results keep their form.
TEST(OmaRobustness, ConvertersTakeDamagedTexts) {
    const std::string driverText = test::DriverOmaText(test::RadiiOf(1000, [](double a) { return 20 + a / 90; }),
                                                       test::RadiiOf(400, [](double) { return 24.0; }));
    const std::string binaryText = UnscrambleHex(NormalizeOma(driverText));
    const std::string seeds[] = {
        driverText,
        binaryText,
        "TRCFMT=2;3;E;R;F\r\nR=\r\n\x1B\x89\x1B\x80\x1B\r\n",
        "TRCFMT=1;5;U;L;F\r\nR=1;-2;99999;x;\r\nA=;;1e9;-5\r\nTRCFMT=1;5;E;R\r\nR=20001;20002;1\r\n",
        "TRCFMT=5;3;E;R;F\r\nR=250;260\r\nA=1;2;3\r\n",
        "TRCFMT=3;999;E;R;F\r\nR=\x0D\x1B\r\nTRCFMT=3;-5;E;L;F\r\nR=\xFF\r\n",
        "TRCFMT=1;99999999;E;B;F\r\nR=2500\r\nTRCFMT=2;2147483647;E;R;F\r\nR=\xC4\x1B\x89\r\n",
    };
    std::mt19937 random(2024);
    std::vector<std::string> inputs;
    for (const std::string& seed : seeds) {
        inputs.push_back(seed);
        for (int round = 0; round < 25; ++round) {
            std::string damaged = seed;
            // The ranges are built from the copy before it is cut, so every index stays inside it;
            // seeds are never empty, so size minus one cannot wrap.
            std::uniform_int_distribution<std::size_t> at(0, damaged.size() - 1);
            std::uniform_int_distribution<int> byte(0, 255);
            for (int hits = 0; hits < 1 + round; ++hits) damaged[at(random)] = static_cast<char>(byte(random));
            // Every third round cuts the text to a random shorter length, possibly zero, and every
            // fourth round doubles it, so round 0 does both.
            if (round % 3 == 0) damaged.resize(at(random));
            if (round % 4 == 0) damaged += damaged;
            inputs.push_back(damaged);
        }
    }
    for (int noise = 0; noise < 40; ++noise) {
        // Lengths run 0, 37, 74 and so on, so the first noise input is empty.
        std::string text(static_cast<std::size_t>(noise * 37), '\0');
        for (char& c : text) c = static_cast<char>(random() & 0xFF);
        inputs.push_back(text);
    }

    // Three slots is fewer than the sides the seeds hold, so parsing into small exercises output
    // that is longer than its buffer.
    std::vector<PolarPoint> right(1201), left(1201), small(3);
    for (const std::string& input : inputs) {
        const std::string normalized = NormalizeOma(input);
        EXPECT_TRUE(IsHex(normalized));
        EXPECT_EQ(normalized.size() % 2, 0u);
        const ImportedOma imported = ImportOmaFile(input);
        for (const std::string& hex : {normalized, ScrambleHex(imported.binary), ScrambleHex(input)}) {
            const ParsedOmaShape parsed = ParseOmaShape(hex, right, left);
            EXPECT_EQ(SidePresent(right), SidePresent(left));
            EXPECT_GE(parsed.box.a, 0);
            ParseOmaShape(hex, small, small);
        }
        const std::string ascii = BinaryToAsciiOma(input, 18);
        EXPECT_EQ(ascii.rfind("REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\n", 0), 0u);
        // Expected count: a 10-byte input gives (10-4)/2+1 = 4; inputs of 4 bytes or fewer give 1;
        // from 4100 bytes on, the cap gives 4096/2+1 = 2049.
        EXPECT_EQ(ParseNidekHex(input, small),
                  static_cast<int>(std::min<std::size_t>(input.size() > 4 ? input.size() - 4 : 0, 4096) / 2) + 1);
        for (RepairVariant v : {RepairVariant::A, RepairVariant::B}) {
            const std::string repaired = RepairFirstRadius(v, input.substr(0, input.size() / 2), input.substr(input.size() / 2));
            EXPECT_LE(repaired.size(), input.size() + 2);
        }
    }
}

}  // namespace
}  // namespace lumetra
