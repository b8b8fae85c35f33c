// The host's port connections: kept as texts, taken or refused by the
// catalog's check, handed to the job's link as given. A stand-in catalog
// whose texts no real link reads shows that the control needs no kinds.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/port_map.h"
#include "core/registry.h"
#include "support/temp_dir.h"
#include "test_driver.h"

namespace ondex::test {
namespace {

std::mutex g_openedMutex;
std::vector<std::string> g_opened;  // the connection texts the stand-in's links were asked for

bool CheckStandIn(std::string_view text, std::string* error) {
    if (text.starts_with("ok:")) return true;
    if (error) *error = "not an ok: text";
    return false;
}

std::unique_ptr<Link> OpenStandIn(const LinkParams& params) {
    {
        std::lock_guard lock(g_openedMutex);
        g_opened.push_back(params.connection);
    }
    throw LinkOpenFailure("stand-in");
}

// Installs `catalog` for the test's lifetime.
class CatalogScope {
public:
    explicit CatalogScope(const Catalog& catalog) : previous_(InstalledCatalog()) { InstallCatalog(catalog); }
    ~CatalogScope() { InstallCatalog(previous_); }
    CatalogScope(const CatalogScope&) = delete;
    CatalogScope& operator=(const CatalogScope&) = delete;

private:
    const Catalog& previous_;
};

const Catalog kStandIn{.tracerTypes = {},
                       .builders = {},
                       .importers = {},
                       .openDeviceLink = OpenStandIn,
                       .discoverTracers = nullptr,
                       .checkConnection = CheckStandIn};

TEST(PortMapTest, SetsReplacesAndRemovesWhatTheCatalogTakesWithinTheRange) {
    CatalogScope scope(kStandIn);
    PortMap map;
    EXPECT_TRUE(map.Set(3, "ok:first"));
    EXPECT_TRUE(map.Set(99, "ok:other"));
    EXPECT_EQ(map.Text(3), "ok:first");

    // Refused: the map stays as it was.
    std::string error;
    EXPECT_FALSE(map.Set(3, "serial:/dev/ttyUSB0", &error));
    EXPECT_EQ(error, "not an ok: text");
    EXPECT_EQ(map.Text(3), "ok:first");
    for (int port : {0, 100, -1}) {
        EXPECT_FALSE(map.Set(port, "ok:first", &error)) << port;
        EXPECT_NE(error.find("from 1 to 99"), std::string::npos) << error;
        EXPECT_EQ(map.Text(port), "") << port;
    }

    EXPECT_TRUE(map.Set(3, "ok:second"));
    EXPECT_EQ(map.Text(3), "ok:second");
    EXPECT_TRUE(map.Set(3, ""));
    EXPECT_EQ(map.Text(3), "");
    EXPECT_EQ(map.Text(99), "ok:other");
}

TEST(PortMapTest, ACatalogWithoutLinksTakesNoText) {
    // The installed catalog is kept by reference: it must outlive the scope.
    static const Catalog noLinks{};
    CatalogScope scope(noLinks);
    PortMap map;
    std::string error;
    EXPECT_FALSE(PortMap::Check("serial:/dev/ttyUSB0", &error));
    EXPECT_NE(error.find("no device links"), std::string::npos) << error;
    EXPECT_FALSE(map.Set(3, "serial:/dev/ttyUSB0"));
    EXPECT_EQ(map.Text(3), "");
    EXPECT_TRUE(map.Set(3, "")) << "removing needs no check";
}

// The job's link gets the text of its own port verbatim, and none for a port
// the host said nothing about.
TEST(PortMapTest, TheJobsLinkGetsItsPortsTextAsGiven) {
    ScopedTempDir dir;
    CatalogScope scope(kStandIn);
    ScriptedFactory factory([](ScriptedDriver& d) {
        d.job = [](ScriptedDriver& self) {
            EXPECT_THROW(self.OpenLink(), LinkOpenFailure);
            return -1;
        };
    });
    {
        std::lock_guard lock(g_openedMutex);
        g_opened.clear();
    }
    COndexPlusCtrl c;
    ASSERT_TRUE(c.SetPortConnection(3, "ok:/any/thing:at all"));
    EXPECT_EQ(c.PortConnection(3), "ok:/any/thing:at all");
    for (short port : {3, 4}) {
        c.Port = port;
        c.Start();
        DrainJob(c);
    }
    std::lock_guard lock(g_openedMutex);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"ok:/any/thing:at all", ""}));
}

}  // namespace
}  // namespace ondex::test
