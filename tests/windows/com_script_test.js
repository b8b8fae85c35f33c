// Run by Wine's cscript against the registered control:
//   cscript //nologo com_script_test.js STORED_HEX_FILE OUTPUT_FILE
// Creates the control by its ProgID, checks and sets properties, imports the
// stored OMA text with SetData and writes GetData 0, 100, 101, 1024 and 50,
// each followed by LF, to OUTPUT_FILE (as the Linux ondex set-data prints them).
var args = WScript.Arguments;
var fso = new ActiveXObject("Scripting.FileSystemObject");
function fail(text) { WScript.Echo("FAILED: " + text); WScript.Quit(1); }
function expect(value, wanted, what) { if (value !== wanted) fail(what + ": " + value + ", wanted " + wanted); }

var c = new ActiveXObject("BreloOndex.OndexCtrl.1");
expect(c.TracerTyp, 10, "TracerTyp default");
expect(c.CharLength, 8, "CharLength default");
expect(c.Rate, 19200, "Rate default");
expect(c.Port, 1, "Port default");
c.TracerTyp = 13;
c.Port = 3;
c.Rate = 115200;
c.IPAddress = 3232235796;
c.IPPortAlt = 5000;
expect(c.TracerTyp, 13, "TracerTyp");
expect(c.Rate, 115200, "Rate");
expect(c.IPAddrAlt, 3232235796, "IPAddrAlt");
expect(c.IPPort, 5000, "IPPort");

var hex = fso.OpenTextFile(args(0), 1).ReadAll();
expect(c.SetData(53, hex), 0, "SetData");
var out = fso.CreateTextFile(args(1), true, false);
var types = [0, 100, 101, 1024, 50];
for (var i = 0; i < types.length; i++) out.Write(c.GetData(types[i]) + "\n");
out.Close();
expect(c.Stop(), 0, "Stop");
WScript.Echo("script: ok");
