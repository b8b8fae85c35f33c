#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "com_test_support.h"
#include "support/temp_dir.h"

namespace ondex {
namespace {

using test::ComServer;
using test::EventSink;

// Loaded once: window classes of the DLL stay valid for the whole run.
const ComServer& Server() {
    static ComServer server;
    return server;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Narrow(BSTR s) {
    std::string out;
    for (UINT i = 0; s && i < SysStringLen(s); ++i) out += static_cast<char>(s[i]);
    return out;
}

// An OMA answer with a circle of 25 mm radius, the right side only.
const std::string kAnswer =
    "\x1C"
    "ANS=TRC\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2500;2500;2500\r\n\x1E\x1D";

class ComControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        control_ = Server().Create<IDispatch>(CLSID_OndexCtrl, IID_IDispatch);
        ASSERT_NE(control_, nullptr);
    }
    void TearDown() override {
        if (control_) control_->Release();
        // Every object of the DLL is gone again, and the DLL says so.
        EXPECT_EQ(Server().LiveObjects(), 0);
        EXPECT_EQ(Server().CanUnloadNow(), S_OK);
        CoUninitialize();
    }
    template <typename T>
    T* As(REFIID iid) {
        T* out = nullptr;
        EXPECT_EQ(control_->QueryInterface(iid, reinterpret_cast<void**>(&out)), S_OK);
        return out;
    }
    long Get(DISPID id) {
        VARIANT v;
        EXPECT_EQ(test::GetProperty(control_, id, v), S_OK);
        VariantChangeType(&v, &v, 0, VT_R8);
        return static_cast<long>(static_cast<long long>(v.dblVal));
    }
    std::string Call(DISPID id, std::vector<VARIANT> args) {
        VARIANT r;
        EXPECT_EQ(test::CallMethod(control_, id, std::move(args), r), S_OK);
        std::string out;
        if (r.vt == VT_BSTR) {
            out = Narrow(r.bstrVal);
        } else if (SUCCEEDED(VariantChangeType(&r, &r, 0, VT_I4))) {
            out = std::to_string(r.lVal);
        }
        VariantClear(&r);
        return out;
    }

    test::ScopedTempDir dir_;
    IDispatch* control_ = nullptr;
};

TEST_F(ComControlTest, QueryInterfaceKeepsIdentityAndRefusesTheRest) {
    IUnknown* identity = As<IUnknown>(IID_IUnknown);
    const IID supported[] = {IID_IDispatch,         IID_IOndexCtrl,         IID_IConnectionPointContainer,
                             IID_IPersist,          IID_IPersistStreamInit, IID_IPersistPropertyBag,
                             IID_IOleObject,        IID_IOleControl,        IID_IOleWindow,
                             IID_IOleInPlaceObject, IID_IViewObject,        IID_IViewObject2,
                             IID_IProvideClassInfo, IID_IProvideClassInfo2, IID_ISpecifyPropertyPages};
    for (const IID& iid : supported) {
        IUnknown* itf = As<IUnknown>(iid);
        ASSERT_NE(itf, nullptr);
        IUnknown* back = nullptr;
        ASSERT_EQ(itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
        EXPECT_EQ(back, identity);
        back->Release();
        itf->Release();
    }
    for (const IID& iid : {IID_IClassFactory, IID_IStream, IID_IPropertyPage}) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(identity->QueryInterface(iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(identity->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(Server().CanUnloadNow(), S_FALSE);
    identity->Release();
}

TEST_F(ComControlTest, NamesAndDispidsComeFromTheTypeLibrary) {
    const std::map<std::wstring, DISPID> ids = {
        {L"TracerTyp", 1},     {L"CharLength", 2}, {L"StopLength", 3}, {L"Rate", 4},      {L"Parity", 5},     {L"FlowCtrl", 6},
        {L"Port", 7},          {L"Start", 8},      {L"Stop", 9},       {L"GetData", 10},  {L"IPAddress", 11}, {L"IPPort", 12},
        {L"GetIPTracers", 13}, {L"SetData", 14},   {L"IPAddrAlt", 15}, {L"IPPortAlt", 16}};
    for (const auto& [name, id] : ids) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
        DISPID found = -1;
        EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found), S_OK);
        EXPECT_EQ(found, id);
    }
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    DISPID found = 0;
    EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &found), DISP_E_UNKNOWNNAME);
}

TEST_F(ComControlTest, PropertiesHaveTheirDefaultsTypesAndSecondNames) {
    EXPECT_EQ(Get(1), 10);
    EXPECT_EQ(Get(2), 8);
    EXPECT_EQ(Get(3), 0);
    EXPECT_EQ(Get(4), 19200);
    EXPECT_EQ(Get(7), 1);
    VARIANT typ;
    ASSERT_EQ(test::GetProperty(control_, 1, typ), S_OK);
    EXPECT_EQ(typ.vt, VT_I2);

    // Values come converted as the type library says: a script's number, a double.
    EXPECT_EQ(test::PutProperty(control_, 1, test::Int(13)), S_OK);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_R8;
    address.dblVal = 3232235796.0;
    EXPECT_EQ(test::PutProperty(control_, 11, address), S_OK);
    EXPECT_EQ(test::PutProperty(control_, 16, test::Int(5000)), S_OK);
    EXPECT_EQ(Get(1), 13);
    EXPECT_EQ(static_cast<unsigned long>(Get(15)), 3232235796ul);
    EXPECT_EQ(Get(12), 5000);

    EXPECT_EQ(test::PutProperty(control_, 4, test::Text(L"fast")), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Get(4), 19200);
    VARIANT none;
    EXPECT_EQ(test::GetProperty(control_, 99, none), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ComControlTest, SetDataImportsAStoredTextAndGetDataConvertsIt) {
    const char* data = std::getenv("ONDEX_TEST_DATA");
    ASSERT_NE(data, nullptr) << "ONDEX_TEST_DATA names tests/windows/data";
    const std::string hex = ReadFile(std::string(data) + "/stored_answer.hex");
    ASSERT_FALSE(hex.empty());
    EventSink sink;
    auto* points = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(points->FindConnectionPoint(DIID__DOndexCtrlEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    EXPECT_EQ(Call(14, {test::Int(53), test::Text(Wide(hex).c_str())}), "0");
    // SetData raises its events inside the call, on this thread.
    ASSERT_TRUE(sink.Has(9));
    EXPECT_EQ(Call(10, {test::Int(0)}).substr(0, 12), "520035001800");
    const std::string oma = Call(10, {test::Int(101)});
    EXPECT_EQ(oma.rfind("REQ=FIL\r\n", 0), 0u) << oma;
    EXPECT_NE(oma.find("HBOX=52.00;52.00\r\n"), std::string::npos) << oma;

    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(sink.refs(), 0u);
    point->Release();
    points->Release();
}

// The job's events are posted from the trace thread and raised through the
// message-only window on the thread that created the control, in order.
void RunTestModeJob(IDispatch* control, EventSink& sink, bool freezeFirst, IOleControl* ole) {
    ASSERT_EQ(test::PutProperty(control, 1, test::Int(999)), S_OK);
    ASSERT_EQ(test::PutProperty(control, 7, test::Int(0)), S_OK);
    if (freezeFirst) ole->FreezeEvents(TRUE);
    VARIANT r;
    ASSERT_EQ(test::CallMethod(control, 8, {}, r), S_OK);
    EXPECT_EQ(r.iVal, 0);
    if (freezeFirst) {
        const std::size_t before = sink.events.size();
        test::PumpUntil([] { return false; }, 1500);
        EXPECT_EQ(sink.events.size(), before) << "events came while frozen";
        ole->FreezeEvents(FALSE);
    }
    EXPECT_TRUE(test::PumpUntil([&] { return sink.Has(9); }, 20000));
}

TEST_F(ComControlTest, TraceEventsArriveOnTheCreatingThreadInPostingOrder) {
    dir_.Write("test.oma", kAnswer);
    EventSink sink;
    auto* points = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(points->FindConnectionPoint(DIID__DOndexCtrlEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    RunTestModeJob(control_, sink, false, nullptr);
    ASSERT_GE(sink.events.size(), 4u);
    EXPECT_EQ(sink.events[0].code, 0);
    EXPECT_EQ(sink.events[0].text, "Tracer started");
    for (const auto& e : sink.events) EXPECT_EQ(e.thread, GetCurrentThreadId()) << e.code << " " << e.text;
    // "Read Test.oma ..." comes from the trace thread before the success.
    std::size_t read = sink.events.size(), success = sink.events.size();
    for (std::size_t i = 0; i < sink.events.size(); ++i) {
        if (sink.events[i].code == 42) read = i;
        if (sink.events[i].code == 9 && success == sink.events.size()) success = i;
    }
    EXPECT_LT(read, success);
    // The shape is there when the handler of the success asks for it.
    EXPECT_EQ(Call(10, {test::Int(0)}).substr(12, 4), "2500");
    point->Unadvise(cookie);
    point->Release();
    points->Release();
}

TEST_F(ComControlTest, FrozenEventsWaitAndFollowInOrderWhenThawed) {
    dir_.Write("test.oma", kAnswer);
    EventSink sink;
    auto* points = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    auto* ole = As<IOleControl>(IID_IOleControl);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(points->FindConnectionPoint(DIID__DOndexCtrlEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    RunTestModeJob(control_, sink, true, ole);
    EXPECT_TRUE(sink.Has(42));
    point->Unadvise(cookie);
    point->Release();
    ole->Release();
    points->Release();
}

TEST_F(ComControlTest, ASinkMayReleaseTheLastReferenceInsideAPostedEvent) {
    dir_.Write("test.oma", kAnswer);
    EventSink sink;
    IConnectionPointContainer* points = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(points->FindConnectionPoint(DIID__DOndexCtrlEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    point->Release();
    points->Release();
    test::PutProperty(control_, 1, test::Int(999));
    test::PutProperty(control_, 7, test::Int(0));
    VARIANT r;
    ASSERT_EQ(test::CallMethod(control_, 8, {}, r), S_OK);
    // From here the sink holds the only way to the control, and drops it on
    // the first event that comes from the trace thread.
    IDispatch* control = control_;
    control_ = nullptr;
    sink.then = [&](const EventSink::Event& e) {
        if (e.code == 42 && control) {
            control->Release();
            control = nullptr;
        }
    };
    EXPECT_TRUE(test::PumpUntil([&] { return control == nullptr; }, 20000));
    test::PumpUntil([] { return false; }, 300);  // late messages meet no window
    EXPECT_EQ(sink.refs(), 0u);
}

// A host that stops on every failure and starts again from its handler, as
// ActiveX hosts commonly do: Stop inside the handler works without raising
// its events into the handler again, Start there is refused with -994, and
// property reads answer; nothing recurses.
TEST_F(ComControlTest, AHandlerMayStopAndReadButNotRestart) {
    EventSink sink;
    auto* points = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(points->FindConnectionPoint(DIID__DOndexCtrlEvents, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    int depth = 0, deepest = 0, stops = 0;
    std::vector<std::string> startsInHandler;
    std::vector<long> typesInHandler;
    sink.then = [&](const EventSink::Event& e) {
        deepest = std::max(deepest, ++depth);
        if (e.code == 0) startsInHandler.push_back(Call(8, {}));
        if (e.code < 0) {
            EXPECT_EQ(Call(9, {}), "0");
            ++stops;
            typesInHandler.push_back(Get(1));
        }
        --depth;
    };
    test::PutProperty(control_, 1, test::Int(1000));  // no driver: the job fails with -2
    EXPECT_EQ(Call(8, {}), "0");
    EXPECT_TRUE(test::PumpUntil([&] { return sink.Has(-2); }, 20000));
    // The host's own Stop raises -123 into the handler, whose Stop raises nothing more.
    EXPECT_EQ(Call(9, {}), "0");
    test::PumpUntil([] { return false; }, 300);

    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(startsInHandler, (std::vector<std::string>{"-994"}));
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(typesInHandler, (std::vector<long>{1000, 1000}));
    int stopped = 0;
    for (const auto& e : sink.events) stopped += e.code == -123;
    EXPECT_EQ(stopped, 1) << "the handler's Stop raised its events into the handler";
    EXPECT_EQ(Call(10, {test::Int(0)}), "No valid tracer object");
    point->Unadvise(cookie);
    point->Release();
    points->Release();
}

TEST_F(ComControlTest, ConnectionPointsEnumerateTheEventInterfaceOnly) {
    auto* points = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    IConnectionPoint* wrong = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(points->FindConnectionPoint(IID_IDispatch, &wrong), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(wrong, nullptr);
    IEnumConnectionPoints* list = nullptr;
    ASSERT_EQ(points->EnumConnectionPoints(&list), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG n = 0;
    EXPECT_EQ(list->Next(2, found, &n), S_FALSE);
    ASSERT_EQ(n, 1u);
    IID iid;
    EXPECT_EQ(found[0]->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, DIID__DOndexCtrlEvents));
    EventSink a, b;
    DWORD ca = 0, cb = 0;
    found[0]->Advise(&a, &ca);
    found[0]->Advise(&b, &cb);
    EXPECT_NE(ca, cb);
    IEnumConnections* connections = nullptr;
    ASSERT_EQ(found[0]->EnumConnections(&connections), S_OK);
    CONNECTDATA data[3];
    EXPECT_EQ(connections->Next(3, data, &n), S_FALSE);
    EXPECT_EQ(n, 2u);
    for (ULONG i = 0; i < n; ++i) data[i].pUnk->Release();
    connections->Release();
    found[0]->Unadvise(ca);
    found[0]->Unadvise(cb);
    EXPECT_EQ(a.refs() + b.refs(), 0u);
    found[0]->Release();
    list->Release();
    points->Release();
}

TEST_F(ComControlTest, StreamPersistenceRoundTripsTheSevenPropertiesOnly) {
    auto* persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    test::PutProperty(control_, 1, test::Int(53));
    test::PutProperty(control_, 4, test::Int(115200));
    test::PutProperty(control_, 7, test::Int(3));
    test::PutProperty(control_, 11, test::Int(0x0A000001));
    EXPECT_EQ(persist->IsDirty(), S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ULARGE_INTEGER max{};
    persist->GetSizeMax(&max);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, max.QuadPart);

    auto* fresh = Server().Create<IDispatch>(CLSID_OndexCtrl, IID_IDispatch);
    ASSERT_NE(fresh, nullptr);
    IPersistStreamInit* freshPersist = nullptr;
    fresh->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&freshPersist));
    const LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(freshPersist->Load(stream), S_OK);
    VARIANT v;
    test::GetProperty(fresh, 1, v);
    EXPECT_EQ(v.iVal, 53);
    test::GetProperty(fresh, 4, v);
    EXPECT_EQ(v.lVal, 115200);
    test::GetProperty(fresh, 7, v);
    EXPECT_EQ(v.iVal, 3);
    test::GetProperty(fresh, 11, v);
    EXPECT_EQ(v.ulVal, 0u);  // the address is not persisted

    // A stream of another version or cut short changes nothing.
    IStream* other = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &other);
    const std::uint32_t version = 3u << 16 | 1u;
    other->Write(&version, sizeof version, nullptr);
    other->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_TRUE(FAILED(freshPersist->Load(other)));
    IStream* cut = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &cut);
    const std::uint32_t current = 4u << 16 | 42u;
    const std::int32_t one = 99;
    cut->Write(&current, sizeof current, nullptr);
    cut->Write(&one, sizeof one, nullptr);
    cut->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(freshPersist->Load(cut), STG_E_READFAULT);
    test::GetProperty(fresh, 1, v);
    EXPECT_EQ(v.iVal, 53);

    cut->Release();
    other->Release();
    freshPersist->Release();
    fresh->Release();
    stream->Release();
    persist->Release();
}

// A property bag as a container keeps one, in memory.
class MemoryBag final : public IPropertyBag {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyBag)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        auto it = values.find(name);
        if (it == values.end()) return E_INVALIDARG;
        return VariantCopy(value, &it->second);
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
        VARIANT copy;
        VariantInit(&copy);
        VariantCopy(&copy, value);
        values[name] = copy;
        return S_OK;
    }
    ~MemoryBag() {
        for (auto& [name, v] : values) VariantClear(&v);
    }
    std::map<std::wstring, VARIANT> values;
};

TEST_F(ComControlTest, PropertyBagHoldsThePersistedPropertiesAndMissingOnesGetDefaults) {
    auto* persist = As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    test::PutProperty(control_, 1, test::Int(36));
    test::PutProperty(control_, 6, test::Int(2));
    test::PutProperty(control_, 12, test::Int(5000));
    MemoryBag bag;
    EXPECT_EQ(persist->Save(&bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(bag.values.size(), 7u);
    EXPECT_EQ(bag.values.count(L"IPPort"), 0u);
    EXPECT_EQ(bag.values[L"TracerTyp"].iVal, 36);
    EXPECT_EQ(bag.values[L"Rate"].lVal, 19200);

    MemoryBag partial;
    partial.values[L"Port"] = test::Int(98);
    VARIANT rate = test::Text(L"38400");
    partial.values[L"Rate"] = rate;
    EXPECT_EQ(persist->Load(&partial, nullptr), S_OK);
    EXPECT_EQ(Get(7), 98);
    EXPECT_EQ(Get(4), 38400);
    EXPECT_EQ(Get(1), 10);  // not in the bag: the default
    EXPECT_EQ(Get(6), 0);

    MemoryBag bad;
    bad.values[L"Port"] = test::Int(5);
    bad.values[L"Rate"] = test::Text(L"fast");
    EXPECT_TRUE(FAILED(persist->Load(&bad, nullptr)));
    EXPECT_EQ(Get(7), 98);  // nothing applied
    persist->Release();
}

TEST_F(ComControlTest, ContainerSeesTheMiscStatusClassInfoAndPropertyPage) {
    auto* ole = As<IOleObject>(IID_IOleObject);
    DWORD status = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20191u);
    SIZEL size{5000, 2000}, back{};
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &back), S_OK);
    EXPECT_EQ(back.cx, 5000);
    EXPECT_EQ(ole->DoVerb(12345, nullptr, nullptr, 0, nullptr, nullptr), OLEOBJ_S_INVALIDVERB);

    auto* info = As<IProvideClassInfo2>(IID_IProvideClassInfo2);
    GUID events{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
    EXPECT_TRUE(IsEqualGUID(events, DIID__DOndexCtrlEvents));
    ITypeInfo* type = nullptr;
    ASSERT_EQ(info->GetClassInfo(&type), S_OK);
    TYPEATTR* attr = nullptr;
    type->GetTypeAttr(&attr);
    EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_OndexCtrl));
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    type->ReleaseTypeAttr(attr);
    type->Release();

    auto* pages = As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_TRUE(IsEqualGUID(list.pElems[0], CLSID_OndexPropPage));
    CoTaskMemFree(list.pElems);

    IPropertyPage* page = Server().Create<IPropertyPage>(CLSID_OndexPropPage, IID_IPropertyPage);
    ASSERT_NE(page, nullptr);
    PROPPAGEINFO pageInfo{};
    ASSERT_EQ(page->GetPageInfo(&pageInfo), S_OK);
    EXPECT_STREQ(pageInfo.pszTitle, L"Allgemein");
    // 250 x 62 dialog units, whatever the font makes of them.
    EXPECT_GT(pageInfo.size.cx, 3 * pageInfo.size.cy);
    EXPECT_GT(pageInfo.size.cy, 62);
    CoTaskMemFree(pageInfo.pszTitle);
    IUnknown* objects[] = {control_};
    EXPECT_EQ(page->SetObjects(1, objects), S_OK);
    WNDCLASSW formClass{};
    formClass.lpfnWndProc = DefWindowProcW;
    formClass.hInstance = GetModuleHandleW(nullptr);
    formClass.lpszClassName = L"OndexTestForm";
    RegisterClassW(&formClass);
    HWND form = CreateWindowExW(0, L"OndexTestForm", L"form", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                                formClass.hInstance, nullptr);
    ASSERT_NE(form, nullptr);
    RECT where{0, 0, 300, 100};
    EXPECT_EQ(page->Activate(form, &where, FALSE), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    DestroyWindow(form);
    page->Release();
    pages->Release();
    info->Release();
    ole->Release();
}

// The part of a form container the control talks to while it is active in place.
class FormSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    explicit FormSite(HWND form) : form_(form) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
            *out = static_cast<IOleClientSite*>(this);
        } else if (IsEqualIID(iid, IID_IOleInPlaceSite) || IsEqualIID(iid, IID_IOleWindow)) {
            *out = static_cast<IOleInPlaceSite*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
        *m = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** c) override {
        *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override {
        ++shown;
        return S_OK;
    }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    STDMETHODIMP GetWindow(HWND* w) override {
        *w = form_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override {
        active = true;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO) override {
        *frame = nullptr;
        *doc = nullptr;
        *pos = {20, 30, 220, 90};
        *clip = *pos;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override {
        active = false;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    ULONG refs = 0;
    int shown = 0;
    bool active = false;

private:
    HWND form_;
};

TEST_F(ComControlTest, InPlaceActivationPutsTheControlsWindowOnTheForm) {
    WNDCLASSW formClass{};
    formClass.lpfnWndProc = DefWindowProcW;
    formClass.hInstance = GetModuleHandleW(nullptr);
    formClass.lpszClassName = L"OndexTestForm2";
    RegisterClassW(&formClass);
    HWND form = CreateWindowExW(0, L"OndexTestForm2", L"form", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                                formClass.hInstance, nullptr);
    ASSERT_NE(form, nullptr);
    FormSite site(form);
    auto* ole = As<IOleObject>(IID_IOleObject);
    auto* inPlace = As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    EXPECT_EQ(ole->SetClientSite(&site), S_OK);
    HWND view = nullptr;
    EXPECT_EQ(inPlace->GetWindow(&view), E_FAIL);  // not active yet
    ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, form, nullptr), S_OK);
    EXPECT_TRUE(site.active);
    EXPECT_EQ(site.shown, 1);
    ASSERT_EQ(inPlace->GetWindow(&view), S_OK);
    EXPECT_EQ(GetParent(view), form);
    RECT r;
    GetWindowRect(view, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.right - r.left, 200);
    const RECT moved{5, 6, 105, 56};
    EXPECT_EQ(inPlace->SetObjectRects(&moved, &moved), S_OK);
    GetWindowRect(view, &r);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(site.active);
    EXPECT_FALSE(IsWindow(view));
    EXPECT_EQ(ole->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(site.refs, 0u);
    inPlace->Release();
    ole->Release();
    DestroyWindow(form);
}

TEST_F(ComControlTest, ViewPaintsAWhiteRectangleWithTwoLinesOfText) {
    auto* view = As<IViewObject2>(IID_IViewObject2);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 70);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 300, 70};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const RECTL bounds{0, 0, 300, 70};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    auto inkInRows = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 300; ++x) ink += GetPixel(dc, x, y) != RGB(255, 255, 255);
        return ink;
    };
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 299, 69), RGB(255, 255, 255));
    EXPECT_EQ(inkInRows(0, 10), 0);
    EXPECT_GT(inkInRows(10, 30), 0);  // "BreloOndex - Form tracer driver"
    EXPECT_GT(inkInRows(30, 50), 0);  // "Version 4.42"
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), DV_E_DVASPECT);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    view->Release();
}

}  // namespace
}  // namespace ondex
