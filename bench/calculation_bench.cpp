// One press of "Calculate" without the window: read the rate and gross texts, compute, set the
// VAT and read it back, set the net, and format both results for display.
#include "extended_arithmetic.h"
#include "vat_calculation.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Inputs {
    std::u16string_view rate;
    std::u16string_view gross;
};

// Typed inputs of every size, taken in turn so that no single path is all that gets measured.
constexpr Inputs kInputs[] = {
    {u"15", u"100"},
    {u"17.5", u"4.05"},
    {u"7.7", u"11.82"},
    {u"20", u"0.03"},
    {u"19", u"1234567.89"},
    {u"15", u"1000000000000"},
    {u"1000", u"92233720368547.758"},
    {u"0", u"100"},
    {u"21", u"-5"},
    {u"8.1", u"99.99"},
};

void WholeCalculation(benchmark::State& state) {
    const dorvane::RegionalSettings settings = dorvane::exampleRegionalSettings();
    std::size_t next = 0;
    for (auto _ : state) {
        const Inputs& in = kInputs[next];
        next = next + 1 == std::size(kInputs) ? 0 : next + 1;
        const dorvane::VatFieldTexts texts = dorvane::calculateVat(in.rate, in.gross, settings);
        std::u16string vatShown =
            dorvane::formatAmount(dorvane::readAmount(texts.vat, settings), settings);
        std::u16string netShown =
            dorvane::formatAmount(dorvane::readAmount(texts.net, settings), settings);
        benchmark::DoNotOptimize(vatShown);
        benchmark::DoNotOptimize(netShown);
    }
}

// The four extended steps alone (r, s, t and vat) on the same inputs read beforehand: the part
// of a press that the integer model of the x87 costs.
void ExtendedSteps(benchmark::State& state) {
    const dorvane::RegionalSettings settings = dorvane::exampleRegionalSettings();
    struct Values {
        dorvane::Amount gross;
        double rate;
    };
    std::vector<Values> values;
    for (const Inputs& in : kInputs)
        values.push_back(
            {dorvane::readAmount(in.gross, settings), dorvane::readRate(in.rate, settings)});
    std::size_t next = 0;
    for (auto _ : state) {
        const Values& v = values[next];
        next = next + 1 == values.size() ? 0 : next + 1;
        const double r = dorvane::extended::divideBy100(v.rate);
        const double s = dorvane::extended::addOne(r);
        const std::optional<dorvane::Amount> t = dorvane::extended::multiply(v.gross, r);
        benchmark::DoNotOptimize(t ? dorvane::extended::divide(*t, s) : t);
    }
}

BENCHMARK(ExtendedSteps)->Unit(benchmark::kNanosecond)->Repetitions(10)->ReportAggregatesOnly(true);

BENCHMARK(WholeCalculation)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
