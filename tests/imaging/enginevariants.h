// Every combination of instruction set (up to what the processor has) and thread count the
// engines can run with, and a guard that selects one and restores the defaults.
#pragma once

#include "imaging/simdlevel.h"

#include <string>
#include <vector>

struct EngineVariant {
    SimdLevel level;
    int threads;
    std::string name() const;
};

std::vector<EngineVariant> AllEngineVariants();

class VariantScope {
public:
    explicit VariantScope(const EngineVariant &variant);
    ~VariantScope();
    VariantScope(const VariantScope &) = delete;
    VariantScope &operator=(const VariantScope &) = delete;
};
