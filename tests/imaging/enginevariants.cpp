/*
 * Builds the list of engine settings that tests loop over, and forces one of them for the lifetime
 * of a scope object.
 */
#include "enginevariants.h"

#include "imaging/workers.h"

std::string EngineVariant::name() const
{
    return std::string(SimdLevelName(level)) + "/" + std::to_string(threads) + "t";
}

std::vector<EngineVariant> AllEngineVariants()
{
    std::vector<EngineVariant> variants;
    // Relies on the SimdLevel values running from 0 without gaps up to the detected level.
    for (int level = 0; level <= static_cast<int>(DetectedSimdLevel()); ++level)
        for (int threads : {1, 2})
            variants.push_back({static_cast<SimdLevel>(level), threads});
    return variants;
}

VariantScope::VariantScope(const EngineVariant &variant)
{
    ForceSimdLevel(variant.level);
    SetEngineThreadCount(variant.threads);
}

VariantScope::~VariantScope()
{
    ResetSimdLevel();
    SetEngineThreadCount(0);
}
