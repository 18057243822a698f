function bench_calls(label, outfile, threads, quick)
%BENCH_CALLS  Times whole calls of the plug-ins on the path, in this process.
%
%   bench_calls(label, outfile, threads, quick)
%
%   Times nufft2_adjoint and nufft2_forward (N1 = N2 = N; K uniform points;
%   default tol and tol = 1e-5), the host's sort of the forward call's K
%   keys on its own, and the three dense plug-ins next to the host
%   expressions they replace (A*B; A*(P.*w) and B*(P.*w); ones(m, L)).
%   Each figure is the median of several calls on inputs made once.  The
%   rows go to outfile (tab-separated), tagged with label; bench_report
%   reads the files of several processes side by side.
%
%   The vector path is chosen once per process (GAUSSGRID_SIMD) and the
%   thread counts of the modules and of the host's BLAS come from
%   OMP_NUM_THREADS / OPENBLAS_NUM_THREADS, so each build and setting runs
%   in its own Octave process.  threads sets the host's FFT threads.
%   quick: smaller sizes and fewer runs.

  fftw('threads', threads);
  opts = struct('quick', logical(quick), 'threads', threads);
  rand('state', 42);  randn('state', 42);
  f = fopen(outfile, 'w');
  if (f < 0)
    error('bench_calls: cannot write %s', outfile);
  end
  cleanup = onCleanup(@() fclose(f));
  fprintf(f, 'meta\tlabel\t%s\n', label);
  fprintf(f, 'meta\tthreads\t%d\n', threads);
  fprintf(f, 'meta\tsimd\t%s\n', getenv('GAUSSGRID_SIMD'));
  fprintf(f, 'meta\tmodules\t%s\n', fileparts(which('nufft2_adjoint')));
  fprintf(f, 'meta\toctave\t%s\n', version());

  if (quick)
    sizes = 256;  counts = [1e4 1e5];  plotCounts = [1e4 3e4 1e5];
  else
    sizes = [256 1024];  counts = [1e5 1e6];  plotCounts = [1e4 3e4 1e5 3e5 1e6];
  end
  tols = [0 1e-5];  % 0: the default tolerance (no tol argument)
  for N = sizes
    for K = counts
      fprintf(f, 'table\t%d\t%d\n', N, K);
    end
  end

  % Load every module before timing anything.
  nufft2_adjoint(0, 0, 1, 8, 8);  nufft2_forward(0, 0, ones(8));
  truncated_product(1, 1, 1);  legendre_table(0, 2);
  paired_products(1, 1, 1, 1, 1, 1);

  % The calls of the table, plus the counts of the plot at N = 256 and the
  % default tolerance.
  cases = zeros(0, 3);
  for N = sizes
    for K = counts
      for tol = tols
        cases(end + 1, :) = [N K tol];
      end
    end
  end
  for K = plotCounts
    if (! any(cases(:, 1) == 256 & cases(:, 2) == K & cases(:, 3) == 0))
      cases(end + 1, :) = [256 K 0];
    end
  end
  for c = 1:rows(cases)
    N = cases(c, 1);  K = cases(c, 2);  tol = cases(c, 3);
    xi1 = (rand(K, 1) - 0.5) * N;  xi2 = (rand(K, 1) - 0.5) * N;
    samples = complex(randn(K, 1), randn(K, 1));
    grid = complex(randn(N, N), randn(N, N));
    if (tol == 0)
      adj = @() nufft2_adjoint(xi1, xi2, samples, N, N);
      fwd = @() nufft2_forward(xi1, xi2, grid);
    else
      adj = @() nufft2_adjoint(xi1, xi2, samples, N, N, tol);
      fwd = @() nufft2_forward(xi1, xi2, grid, tol);
    end
    row(f, 'calls', 'nufft2_adjoint', N, K, tol, median_time(adj, opts));
    row(f, 'calls', 'nufft2_forward', N, K, tol, median_time(fwd, opts));
    if (tol == 0)
      % The forward call's own sort: the same keys, sorted with an order.
      h = floor(N / 2);
      keys = xi1 - fix(xi1 / h) * h;
      row(f, 'sort', 'sort', N, K, 0, median_time(@() sort_order(keys), opts));
    end
  end

  % Dense plug-ins next to the host's expressions.
  if (quick)
    products = {500, [2e4 64 64]};  paired = 500;  table = [2e4 200];
  else
    products = {500, 1000, 2000, [1e5 64 64]};  paired = 2000;  table = [1e5 200];
  end
  for c = 1:numel(products)
    s = products{c};
    if (isscalar(s))
      s = [s s s];  name = sprintf('n = %d', s(1));
    else
      name = sprintf('%d x %d * %d x %d', s(1), s(2), s(2), s(3));
    end
    A = randn(s(1), s(2));  B = randn(s(2), s(3));
    t = median_time({@() truncated_product(A, B, s(3)), @() A * B}, opts);
    drow(f, 'dense', 'truncated_product', name, t(1));
    drow(f, 'host', 'truncated_product', name, t(2));
  end
  n = paired;
  A = randn(n);  B = randn(n);  P = randn(n);  w = rand(1, n) + 0.5;
  c = complex(randn(1, n), randn(1, n));
  name = sprintf('n = %d, X and Y', n);
  t = median_time({@() paired_pair(A, B, P, n, w, c), @() host_pair(A, B, P, w)}, opts);
  drow(f, 'dense', 'paired_products', name, t(1));
  drow(f, 'host', 'paired_products', name, t(2));
  m = table(1);  L = table(2);
  x = 2 * rand(m, 1) - 1;
  name = sprintf('m = %d, L = %d', m, L);
  t = median_time({@() legendre_table(x, L), @() ones(m, L)}, opts);
  drow(f, 'dense', 'legendre_table', name, t(1));
  drow(f, 'host', 'legendre_table', name, t(2));
end

function t = median_time(fns, opts)
  % The median of several calls of each function in fns (one function or a
  % cell array, one after the other), after a warm-up call; a call longer
  % than a second is warm after its first run, which then counts, and three
  % samples suffice.
  if (! iscell(fns))
    fns = {fns};
  end
  t = zeros(1, numel(fns));
  for i = 1:numel(fns)
    settle(opts);
    wanted = 5 - 2 * opts.quick;
    t0 = tic;  fns{i}();  first = toc(t0);
    times = [];
    if (first > 1)
      times = first;  wanted = 3;
    end
    while (numel(times) < wanted)
      t0 = tic;  fns{i}();  times(end + 1) = toc(t0);
    end
    t(i) = median(times);
  end
end

function settle(opts)
  % With threads, idle workers of the last call (OpenBLAS's above all) keep
  % spinning for a while and would steal cores from the next: wait, busy
  % (a sleep would let this core's clock and caches go cold).
  if (opts.threads > 1)
    t0 = tic;
    while (toc(t0) < 0.2)
    end
  end
end

function sort_order(keys)
  [~, i] = sort(keys);
end

function paired_pair(A, B, P, L, w, c)
  [X, Y] = paired_products(A, B, P, L, w, c);
end

function host_pair(A, B, P, w)
  Pw = P .* w;
  X = A * Pw;  Y = B * Pw;
end

function row(f, section, name, N, K, tol, t)
  fprintf(f, '%s\t%s\t%d\t%d\t%.17g\t%.9g\n', section, name, N, K, tol, t);
end

function drow(f, section, name, label, t)
  fprintf(f, '%s\t%s\t%s\t%.9g\n', section, name, label, t);
end
