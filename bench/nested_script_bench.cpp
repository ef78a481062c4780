// Scripts whose blocks nest 1,000 to 4,000 levels deep, run in-process: skipping the nest, and
// calling a subroutine defined behind it many times. The time per run grows with the depth in
// proportion (bytes per second stays flat), not with its square.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "quarn/script/script_interpreter.h"
#include "tests/fixtures/nested_text.h"

namespace {

constexpr int kCalls = 200;

std::string NestedScript(int depth) {
    std::string script = "&if(0){" + fixtures::NestedText("&if(1){", "x", "}", depth) + "}\r\n";
    for (int i = 0; i < kCalls; ++i)
        script += "&s()";
    return script + "\r\n&defsub(\"s\"){}";
}

void BM_NestedBlocksAndSubroutineCalls(benchmark::State& state) {
    const std::string script = NestedScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CScriptInterpreter interp(nullptr);
        interp.m_strText = script;
        if (interp.RunBlock() != 1) {
            state.SkipWithError(interp.m_strMessage.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_NestedBlocksAndSubroutineCalls)->Arg(1000)->Arg(2000)->Arg(4000);

}  // namespace
