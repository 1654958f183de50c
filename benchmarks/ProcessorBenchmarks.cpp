// processor benchmarks
