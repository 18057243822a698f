function r = bench_batches(N, K, C, runs, threads)
%BENCH_BATCHES  One batched call of C coils against C single calls, in one run.
%
%   r = bench_batches()                       N = 256, K = 1e6, C = 8
%   r = bench_batches(N, K, C, runs, threads)
%
%   Times nufft2_adjoint on K x C samples and nufft2_forward on an
%   N x N x C array (default tol, K uniform points over one period) against
%   C calls on one column or page each.  The two ways alternate, run by
%   run, so that a change of load on a shared machine meets both alike;
%   each figure is the median of `runs` (default 5).  threads sets the
%   host's FFT threads (default 1); the modules' own threads come from
%   OMP_NUM_THREADS in a threaded build.  Prints a markdown table and
%   returns the medians (seconds) and their ratios, with the host's sort of
%   K keys and its shifts and FFT of one grid (inputs of the stage budget
%   that build/bench/bench_batches prints).  Asserts nothing.

  if nargin < 1 || isempty(N), N = 256; end
  if nargin < 2 || isempty(K), K = 1e6; end
  if nargin < 3 || isempty(C), C = 8; end
  if nargin < 4 || isempty(runs), runs = 5; end
  if nargin < 5 || isempty(threads), threads = 1; end
  fftw('threads', threads);
  rand('state', 7);  randn('state', 7);
  xi1 = (rand(K, 1) - 0.5) * N;  xi2 = (rand(K, 1) - 0.5) * N;
  d = randn(K, C) + 1i * randn(K, C);
  f = randn(N, N, C) + 1i * randn(N, N, C);
  nufft2_adjoint(0, 0, 1, 8, 8);  nufft2_forward(0, 0, ones(8));   % load the modules

  t = zeros(runs, 4);   % adjoint batch, adjoint singles, forward batch, forward singles
  for run = 1:runs
    tic;  F = nufft2_adjoint(xi1, xi2, d, N, N);  t(run, 1) = toc;
    tic;
    for c = 1:C
      G = nufft2_adjoint(xi1, xi2, d(:, c), N, N);
    end
    t(run, 2) = toc;
    tic;  y = nufft2_forward(xi1, xi2, f);  t(run, 3) = toc;
    tic;
    for c = 1:C
      z = nufft2_forward(xi1, xi2, f(:, :, c));
    end
    t(run, 4) = toc;
  end
  % The host's stages: the sort of K keys (shared) and the shifts and FFT
  % of one 2N x 2N grid (per column), for the stage budget of bench_batches.
  G = complex(randn(2 * N), randn(2 * N));
  h = zeros(runs, 2);
  for run = 1:runs
    tic;  [~, order] = sort(xi1);  h(run, 1) = toc;
    tic;  S = fftshift(ifft2(fftshift(G)));  h(run, 2) = toc;
  end
  m = median(t, 1);
  hm = median(h, 1);
  r = struct('adjoint_batch', m(1), 'adjoint_singles', m(2), 'adjoint_ratio', m(1) / m(2), ...
             'forward_batch', m(3), 'forward_singles', m(4), 'forward_ratio', m(3) / m(4));
  printf('N = %d, K = %g, C = %d, default tol, %d runs (median), host FFT threads %d, OMP_NUM_THREADS=%s\n\n', ...
         N, K, C, runs, threads, getenv('OMP_NUM_THREADS'));
  printf('| transform | one call of %d coils | %d single calls | ratio |\n|---|---|---|---|\n', C, C);
  printf('| adjoint | %.3f s | %.3f s | %.2f |\n', m(1), m(2), r.adjoint_ratio);
  printf('| forward | %.3f s | %.3f s | %.2f |\n', m(3), m(4), r.forward_ratio);
  printf('\nhost: sort of K keys %.3f s, shifts and FFT of one grid %.4f s\n', hm(1), hm(2));
  r.sort = hm(1);
  r.fft = hm(2);
end
