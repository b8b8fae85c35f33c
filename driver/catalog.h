#pragma once
#include "core/registry.h"

namespace ondex {

// Installs the product's catalog: every driver, builder and importer of this
// build, the device links and the LAN discovery.
void UseProductCatalog();

}  // namespace ondex
