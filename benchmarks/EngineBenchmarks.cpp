// engine benchmarks
