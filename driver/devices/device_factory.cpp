#include "devices/device_factory.h"

#include "devices/common/hex_record_import.h"
#include "devices/excelon/huvitz_excelon.h"
#include "devices/fd80/fd80_trc.h"
#include "devices/gt1000/gt1000.h"
#include "devices/nidek/nidek_trc.h"
#include "devices/weco/weco_trc.h"
#include "devices/x92/ess_x92.h"

namespace ondex::devices {

std::unique_ptr<TRACER> MakeNidekTrc() { return std::make_unique<NidekTrc>(); }
std::unique_ptr<TRACER> MakeNidekLAN() { return std::make_unique<NidekLAN>(); }
std::unique_ptr<TRACER> MakeEssX92() { return std::make_unique<EssX92>(); }
std::unique_ptr<TRACER> MakeWecoTrc() { return std::make_unique<WecoTrc>(); }
std::unique_ptr<TRACER> MakeGT1000() { return std::make_unique<GT1000>(); }
std::unique_ptr<TRACER> MakeFD80Trc() { return std::make_unique<FD80Trc>(); }
std::unique_ptr<TRACER> MakeHuvitzExcelon() { return std::make_unique<Huvitz_Excelon>(); }

std::shared_ptr<TRACER> CreateNidekImporter(const ImportContext& ctx) { return CreateImporter<NidekTrc>(ctx); }
std::shared_ptr<TRACER> CreateWecoImporter(const ImportContext& ctx) { return CreateImporter<WecoTrc>(ctx); }
int ImportHex(TRACER& driver, const ImportContext&, std::string_view ansiText) {
    return ImportHexRecord(driver, ansiText);
}

}  // namespace ondex::devices
