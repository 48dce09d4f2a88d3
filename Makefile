# Velkor: build, run and test. Every target installs what is missing first.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
BENCH_BUILD := build-bench
BENCH_GUI_BUILD := build-bench-gui
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build run test package bench asan fuzz format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# With a display: the program on its login, in run/. Without one: the sample object through velkor-cli.
# Builds only what it runs (the two programs and the user guide); the build's output goes to a log that
# is shown when the build fails.
RUN_TARGETS := velkor velkor-cli velkor_guide
run: configure
	@echo "make run: building the programs and the user guide (log: $(BUILD)/make-run.log)"
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS) > $(BUILD)/make-run.log 2>&1 || \
		{ tail -n 40 $(BUILD)/make-run.log; echo "make run: the build failed; the whole log is $(BUILD)/make-run.log" >&2; exit 1; }
	@scripts/run-program $(BUILD)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Debian package build/velkor_VERSION_ARCH.deb (CPack; dependencies found by dpkg-shlibdeps).
package: build
	cd $(BUILD) && cpack -G DEB

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_GUI=OFF -DVELKOR_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do \
		if [ -x "$$b" ]; then echo "== $$(basename $$b)"; "$$b" || exit 1; fi; \
	done
	@cmake -S . -B $(BENCH_GUI_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(BENCH_GUI_BUILD) -j $(JOBS) --target velkor-object-list-probe
	@echo "== velkor-object-list-probe"
	@for n in 100000 10000; do f=$(BENCH_GUI_BUILD)/objects-$$n.vlk; \
		[ $$f -nt bench/large_object_file.py ] || python3 bench/large_object_file.py $$f $$n || exit 1; \
	done
	@QT_QPA_PLATFORM=offscreen $(BENCH_GUI_BUILD)/bench/velkor-object-list-probe $(BENCH_GUI_BUILD)/objects-100000.vlk 0.25 5 1.5
	@QT_QPA_PLATFORM=offscreen $(BENCH_GUI_BUILD)/bench/velkor-object-list-probe $(BENCH_GUI_BUILD)/objects-10000.vlk 0.11 5

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELKOR_SANITIZE=ON -DVELKOR_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j $(JOBS)

# Coverage-guided fuzzing of the file readers; never part of `make test`.
fuzz: deps
	@scripts/install-fuzz-deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELKOR_FUZZ=ON -DVELKOR_BUILD_GUI=OFF \
		-DVELKOR_BUILD_TESTS=OFF -DVELKOR_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
		name=$$(basename $$f); mkdir -p fuzz-corpus/$$name; \
		echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
		$$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 fuzz-corpus/$$name fuzz/seeds/$$name || exit 1; \
	done

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(BENCH_GUI_BUILD) $(FUZZ_BUILD)
