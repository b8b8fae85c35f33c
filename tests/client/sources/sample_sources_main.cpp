// Writes one input of every kind the import and convert commands take into a
// folder, for the Windows build's runs under Wine to compare with this build's:
//   orders.dat                        a lab export (orders A7, B2)
//   dbf/order_header.dbf, order_shape.dbf and order_shape.dbt
//                                     DBF tables with the outline in a memo field
//   orders.db3                        an order database (orders 1, 2)
#include "source_fixtures.h"

#include <filesystem>
#include <iostream>

using namespace lumetra::test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lumetra_sample_sources FOLDER\n";
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir + "/dbf");
    WriteFile(dir + "/orders.dat", "ORDCPYID;ORDNUMBER=A7;PATTERN=" + EllipseHex(25, 20) + ";DBL=18,5;OFLD:1=Smith\r\n" +
                                       "ORDCPYID;ORDNUMBER=B2;PATTERN=" + EllipseHex(22, 18) + ";DBL=16;OFLD:2=Ray\r\n");
    WriteShapelibTable(dir + "/dbf/order_header.dbf", {{"ORDNUMB", 'C', 10}, {"REFERENCE", 'C', 20}, {"ENTRYDATE", 'C', 8}},
                       {{"k1", "Ref one", "20240131"}, {"K2", "Ref two", "20240201"}});
    std::vector<std::string> refs;
    WriteFile(dir + "/dbf/order_shape.dbt", DbaseMemoFile({DatabaseForm(25, 20), DatabaseForm(30, 20)}, refs));
    WriteTableBytes(dir + "/dbf/order_shape.dbf", 0x83,
                    {{"ORDNUMB", 'C', 10}, {"FORM", 'M', 10}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}},
                    {{"k1", refs[0], "51.30", "40.10", "18.25"}, {"K2", refs[1], "61.00", "40.00", "17"}});
    WriteOrderDatabase(dir + "/orders.db3", {{1, "first", "2024-05-06 07:08:09.123", OrderXml(DatabaseForm(25, 20), "")},
                                             {2, "second", "2024-06-01", OrderXml(DatabaseForm(20, 20), DatabaseForm(30, 20))}});
    return 0;
}
