#pragma once
#include <string>

#include "oma/oma_session.h"

namespace ondex {

// Web address the driver names as its maker in its self-description. The
// environment variable BRELOONDEX_MNAME overrides the default.
inline constexpr char kMakerAddressVariable[] = "BRELOONDEX_MNAME";
inline constexpr char kDefaultMakerAddress[] = "http://localhost/";
std::string MakerAddress();

// Opens the OMA exchange itself: requests INI, presents itself as an edging
// device that wants the "Request" group of labels, requests the trace and
// keeps the tracer's data answer.
class BriotSrv final : public OmaHostDriver {
public:
    BriotSrv();
    std::string RunSession() override;

private:
    std::string SelfDescription();
};

}  // namespace ondex
