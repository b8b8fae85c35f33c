// Connection strings: every kind, the edges of each number, bad input, and
// the kind a job opens.
#include <gtest/gtest.h>

#include <string>

#include "breloondex.h"
#include "links/connection.h"
#include "links/device_link.h"

namespace ondex {
namespace {

using Kind = Connection::Kind;

// One expected parse; fields that a kind does not use stay zero or empty.
struct Good {
    const char* text;
    Kind kind;
    std::string path;
    std::uint32_t address;
    std::uint16_t tcpPort, vendor, product;
};

TEST(ConnectionTest, ValidTextsGiveTheirConnection) {
    const Good cases[] = {
        {"serial:/dev/ttyUSB0", Kind::Serial, "/dev/ttyUSB0", 0, 0, 0, 0},
        {"serial:/dev/serial/by-id/usb-Serial_Adapter_A50285BI-if00-port0", Kind::Serial,
         "/dev/serial/by-id/usb-Serial_Adapter_A50285BI-if00-port0", 0, 0, 0, 0},
        {"serial:COM3", Kind::Serial, "COM3", 0, 0, 0, 0},
        {"serial:\\\\.\\COM12", Kind::Serial, "\\\\.\\COM12", 0, 0, 0, 0},
        {"serial:/dev/odd:name", Kind::Serial, "/dev/odd:name", 0, 0, 0, 0},
        {"tcp:192.168.1.20:5000", Kind::Tcp, "", 0xC0A80114, 5000, 0, 0},
        {"tcp:255.255.255.255:65535", Kind::Tcp, "", 0xFFFFFFFF, 65535, 0, 0},
        {"tcp:127.0.0.1:1", Kind::Tcp, "", 0x7F000001, 1, 0, 0},
        {"tcp::50000", Kind::Tcp, "", 0, 50000, 0, 0},
        {"tcp:0.0.0.0:50000", Kind::Tcp, "", 0, 50000, 0, 0},
        {"usb:1047:0101", Kind::Usb, "", 0, 0, 0x1047, 0x0101},
        {"usb:ffff:FFFE", Kind::Usb, "", 0, 0, 0xFFFF, 0xFFFE},
        {"usb:1:2", Kind::Usb, "", 0, 0, 1, 2},
        {"gt3:", Kind::Gt3, "", 0, 0, 0, 0},
        {"gt3:/opt/gt3/libgt3_usb.so", Kind::Gt3, "/opt/gt3/libgt3_usb.so", 0, 0, 0, 0},
    };
    for (const Good& c : cases) {
        // The error text starts non-empty, so a failure message shows whatever the parser left
        // there.
        std::string error = "untouched";
        const auto parsed = ParseConnection(c.text, &error);
        ASSERT_TRUE(parsed) << c.text << ": " << error;
        EXPECT_EQ(parsed->kind, c.kind) << c.text;
        EXPECT_EQ(parsed->path, c.path) << c.text;
        EXPECT_EQ(parsed->address, c.address) << c.text;
        EXPECT_EQ(parsed->tcpPort, c.tcpPort) << c.text;
        EXPECT_EQ(parsed->vendor, c.vendor) << c.text;
        EXPECT_EQ(parsed->product, c.product) << c.text;
        // Only TCP with address 0 listens; TCP with a set address does not.
        EXPECT_EQ(parsed->Listens(), c.kind == Kind::Tcp && c.address == 0) << c.text;
    }
}

TEST(ConnectionTest, BadTextsAreRefusedWithTheReason) {
    struct Bad {
        std::string text;
        const char* reason;  // a part of the error text
    };
    // The prefix is case-sensitive. The port must be plain digits from 1 to 65535, with no sign or
    // space. The host must be a four-part dotted IPv4 with each part at most 255. USB needs
    // exactly two fields of at most four hex digits, with no 0x.
    const Bad cases[] = {
        {"", "must begin with"},
        {"/dev/ttyUSB0", "must begin with"},
        {"Serial:/dev/ttyUSB0", "must begin with"},
        {"com:3", "must begin with"},
        {"serial:", "needs the device"},
        {"serial:/dev/tty\nUSB0", "control character"},
        {std::string("serial:/dev/tty\0X", 17), "control character"},
        {"serial:/dev/" + std::string(kMaxConnectionText, 'x'), "too long"},
        {"tcp:192.168.1.20", "HOST:PORT"},
        {"tcp:", "HOST:PORT"},
        {"tcp:192.168.1.20:0", "TCP port"},
        {"tcp:192.168.1.20:65536", "TCP port"},
        {"tcp:192.168.1.20:-1", "TCP port"},
        {"tcp:192.168.1.20:+80", "TCP port"},
        {"tcp:192.168.1.20: 80", "TCP port"},
        {"tcp:192.168.1.20:80x", "TCP port"},
        {"tcp:tracer.local:5000", "dotted IPv4"},
        {"tcp:256.1.1.1:5000", "dotted IPv4"},
        {"tcp:1.2.3:5000", "dotted IPv4"},
        {"tcp:1.2.3.4.5:5000", "dotted IPv4"},
        {"tcp:1..3.4:5000", "dotted IPv4"},
        {"tcp:[::1]:5000", "dotted IPv4"},
        {"usb:1047", "VID:PID"},
        {"usb:", "VID:PID"},
        {"usb:10470:0101", "VID:PID"},
        {"usb:1047:0x01", "VID:PID"},
        {"usb:1047:0101:3", "VID:PID"},
        {"usb:g047:0101", "VID:PID"},
    };
    for (const Bad& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseConnection(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

// The kind a job opens: the host's text wins over what the port number
// stands for, and a text that names no link fails the open with its reason.
TEST(ConnectionTest, TheHostsTextChoosesTheKindOverThePortNumber) {
    struct Case {
        int port;
        const char* connection;
        Kind kind;
    };
    const Case cases[] = {
        {1, "", Kind::Serial},
        {ONDEX_PORT_USB_GT3, "", Kind::Gt3},
        {ONDEX_PORT_USB_GT5, "", Kind::Usb},
        {ONDEX_PORT_TCP_PASSIVE, "", Kind::Tcp},
        {ONDEX_PORT_TCP_ACTIVE, "", Kind::Tcp},
        {ONDEX_PORT_LAST + 1, "", Kind::Serial},  // refused by the serial link itself
        {ONDEX_PORT_TCP_ACTIVE, "serial:/dev/ttyUSB0", Kind::Serial},
        {ONDEX_PORT_USB_GT5, "gt3:", Kind::Gt3},
        {3, "usb:1047:0101", Kind::Usb},
        {ONDEX_PORT_USB_GT3, "tcp::50000", Kind::Tcp},
    };
    for (const Case& c : cases) {
        LinkParams p;
        p.port = c.port;
        p.connection = c.connection;
        EXPECT_EQ(LinkKindOf(p), c.kind) << c.port << " " << c.connection;
        // NamedConnection has a value only when the host gave a text; an empty text leaves the
        // kind to the port number.
        EXPECT_EQ(NamedConnection(p).has_value(), *c.connection != '\0') << c.port << " " << c.connection;
    }

    LinkParams bad;
    bad.port = ONDEX_PORT_TCP_ACTIVE;
    // A host name instead of a dotted address makes LinkKindOf throw LinkOpenFailure. Its text
    // repeats the connection and the parser's reason.
    bad.connection = "tcp:tracer.local:5000";
    try {
        LinkKindOf(bad);
        ADD_FAILURE() << "a kind for " << bad.connection;
    } catch (const LinkOpenFailure& e) {
        EXPECT_NE(e.text.find("tcp:tracer.local:5000"), std::string::npos) << e.text;
        EXPECT_NE(e.text.find("dotted IPv4"), std::string::npos) << e.text;
    }
}

}  // namespace
}  // namespace ondex
