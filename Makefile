# Front door: `make run` builds relam and evaluates a bundled example; `make test` builds and runs
# every test. Build trees live in build/ (tests), build-release/ (run, bench) and build-asan/.

JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE   ?= examples/union.txt
PREFIX    ?= /usr/local
CTEST_ARGS ?= --output-on-failure

# `make bench`: relam against the floor, sqlite3 and DuckDB at size BENCH_N on BENCH_WORKLOADS, BENCH_RUNS runs each.
BENCH_N         ?= 200000
BENCH_WORKLOADS ?= union minus cut product join halfjoin divide group leftjoin sort
BENCH_RUNS      ?= 5
BENCH_ARGS      ?=

# Debian packages the build needs; `make deps` installs whichever are missing. libedit-dev gives
# the shell (`relam -i`) line editing and history at a terminal; libsqlite3-dev and libpq-dev
# read SQLite files and PostgreSQL servers. Only the tests need GoogleTest, so only the targets
# that build them install it (`make test-deps`), with sqlite3, which the SQL translation's
# differential test runs, postgresql, whose server the database tests start, and the readers
# of the pictures of an evaluation (pdflatex with TikZ, pdftotext, Graphviz, headless
# Chromium), which the exports test runs.
DEPS      := cmake g++ make pkg-config libedit-dev libsqlite3-dev libpq-dev
TEST_DEPS := libgtest-dev sqlite3 postgresql texlive-latex-base texlive-pictures poppler-utils \
	graphviz chromium

# `make fuzz`: the libFuzzer target for FUZZ_SECONDS seconds, in one process. Inputs it
# learns go to build-fuzz/corpus, findings to build-fuzz/findings; any finding fails the target.
# FUZZ_MAX_LEN bounds an input, as the target itself does (fuzz/relam_fuzz.cpp).
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN := 512
FUZZ_ARGS    ?=
FUZZ_DEPS    := clang libclang-rt-14-dev

# WERROR=ON (as CI sets it) builds with warnings as errors; a build tree configured earlier is
# reconfigured when it is given.
WERROR ?=

.PHONY: all run test test-asan build build-release deps test-deps bench bench-check bench-deps bench-peers microbench install clean format \
	fuzz fuzz-deps format-deps check-guards check-format check-layers check-reports

all: build

# Installs whichever of the packages named in $(1) are missing.
define install_missing
	@missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
		echo "installing:$$missing"; \
		apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(DEPS))

test-deps: deps
	$(call install_missing,$(TEST_DEPS))

build/CMakeCache.txt: | test-deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug

# The dependencies are checked again before each build, for a tree configured before they grew.
build: build/CMakeCache.txt | test-deps
	$(if $(WERROR),cmake -S . -B build -DRELAM_WERROR=$(WERROR))
	cmake --build build -j $(JOBS)

build-release/CMakeCache.txt: | deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DRELAM_TESTS=OFF

build-release: build-release/CMakeCache.txt | deps
	cmake --build build-release -j $(JOBS) --target relam

build-asan/CMakeCache.txt: | test-deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRELAM_SANITIZE=ON

run: build-release
	./build-release/relam $(EXAMPLE) ""
	@echo "relam is built at $(CURDIR)/build-release/relam (make install puts it in $(PREFIX)/bin)"

test: build
	cd build && ctest $(CTEST_ARGS) -j $(JOBS)

test-asan: build-asan/CMakeCache.txt | test-deps
	$(if $(WERROR),cmake -S . -B build-asan -DRELAM_WERROR=$(WERROR))
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_ARGS) -j $(JOBS)

# The runner is a Python 3 script; it installs GNU time and sqlite3 itself when they are missing.
bench-deps:
	@command -v python3 >/dev/null 2>&1 || { \
		echo "installing: python3"; \
		apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3; \
	}

# DuckDB, the bench's second peer, through its Node API from the npm registry, installed in a
# folder of its own (git-ignored): neither the product nor `make test` depends on it. Without
# npm or the network this says so and the bench runs without DuckDB.
DUCKDB_NODE := @duckdb/node-api@1.5.6-r.1
BENCH_PEERS := bench/peers

bench-peers:
	@if [ -f $(BENCH_PEERS)/node_modules/@duckdb/node-api/package.json ]; then :; \
	elif ! command -v npm >/dev/null 2>&1; then \
		echo "bench: npm is not installed: the bench runs without DuckDB"; \
	else \
		echo "installing: $(DUCKDB_NODE) in $(BENCH_PEERS)"; \
		mkdir -p $(BENCH_PEERS) && \
		npm install --prefix $(BENCH_PEERS) --no-audit --no-fund --loglevel=error \
			$(DUCKDB_NODE) || \
		echo "bench: npm could not install $(DUCKDB_NODE): the bench runs without DuckDB"; \
	fi

bench: build-release bench-deps bench-peers
	python3 bench/run.py --relam build-release/relam --work build-release/bench \
		--peers $(BENCH_PEERS) --n $(BENCH_N) --workloads "$(BENCH_WORKLOADS)" \
		--runs $(BENCH_RUNS) $(BENCH_ARGS)

# `make bench-check`: relam --check over a class of 200 answers and a database of 10,000 rows.
bench-check: build-release bench-deps
	bash bench/check/run.sh build-release/relam 10000 200

# Google Benchmark micro-benchmarks of the building blocks (Debian package libbenchmark-dev).
microbench: build-release/CMakeCache.txt
	@dpkg -s libbenchmark-dev >/dev/null 2>&1 || { \
		echo "installing: libbenchmark-dev"; \
		apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libbenchmark-dev; \
	}
	cmake -S . -B build-release
	cmake --build build-release -j $(JOBS) --target relam_microbench
	./build-release/bench/micro/relam_microbench $(MICROBENCH_ARGS)

fuzz-deps:
	$(call install_missing,$(FUZZ_DEPS))

build-fuzz/CMakeCache.txt: | deps fuzz-deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
		-DRELAM_FUZZ=ON -DRELAM_TESTS=OFF

fuzz: build-fuzz/CMakeCache.txt
	cmake --build build-fuzz -j $(JOBS) --target relam_fuzz
	mkdir -p build-fuzz/corpus build-fuzz/findings
	UBSAN_OPTIONS=print_stacktrace=1 ./build-fuzz/fuzz/relam_fuzz build-fuzz/corpus fuzz/corpus \
		-dict=fuzz/relam.dict -max_len=$(FUZZ_MAX_LEN) -timeout=10 \
		-max_total_time=$(FUZZ_SECONDS) \
		-artifact_prefix=build-fuzz/findings/ -print_final_stats=1 $(FUZZ_ARGS)

install: build-release
	cmake --install build-release --prefix $(PREFIX)

# clang-format formats the sources and checks them (`make check-format`).
format-deps:
	$(call install_missing,clang-format)

format: format-deps
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# The checks CI runs besides the builds: formatting, the catalogue of reports, the layers. All
# three run, and the target fails when any of them does.
check-guards: format-deps
	@status=0; for check in format reports layers; do .ci/check-$$check || status=1; done; \
	exit $$status

check-format: format-deps
	.ci/check-format

check-reports:
	.ci/check-reports

check-layers:
	.ci/check-layers

clean:
	rm -rf build build-release build-asan build-fuzz
