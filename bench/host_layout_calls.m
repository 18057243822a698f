function host_layout_calls(interleaved, planes, threads, sizes, K, rounds)
%HOST_LAYOUT_CALLS  Whole transform calls of two builds of the modules in one
%process, in turn: those taking complex values interleaved (folder
%interleaved, e.g. build/octave) and those of separate planes (folder
%planes, e.g. build/octave-planes).
%
%   host_layout_calls(interleaved, planes, threads, sizes, K, rounds)
%
%   For each N in sizes (N1 = N2 = N), K uniform points, default tol: the
%   adjoint and the forward call of each build, called in turn `rounds`
%   times (after one warm-up call each), with the medians and the range
%   printed, and whether both builds give the same bits.  threads sets the
%   host's FFT threads; the modules' threads come from OMP_NUM_THREADS, so
%   run one process per thread count:
%
%     OMP_NUM_THREADS=8 octave-cli --eval "addpath('bench'); ...
%       host_layout_calls('build/octave', 'build/octave-planes', 8, [256 1024], 1e6, 9)"

  if (nargin < 4), sizes = [256 1024]; end
  if (nargin < 5), K = 1e6; end
  if (nargin < 6), rounds = 9; end
  fftw('threads', threads);
  % The separate-plane modules under names of their own, so that both
  % builds are callable side by side.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() confirm_recursive_rmdir(false) || rmdir(tmp, 's'));
  copyfile(fullfile(planes, 'nufft2_adjoint.mex'), fullfile(tmp, 'planes_nufft2_adjoint.mex'));
  copyfile(fullfile(planes, 'nufft2_forward.mex'), fullfile(tmp, 'planes_nufft2_forward.mex'));
  addpath(interleaved);
  addpath(tmp);
  rand('state', 7);  randn('state', 7);
  printf('| call | N | threads | interleaved s | separate planes s | ratio | same bits |\n');
  printf('|---|---|---|---|---|---|---|\n');
  for N = sizes
    x1 = (rand(K, 1) - 0.5) * N;  x2 = (rand(K, 1) - 0.5) * N;
    d = randn(K, 1) + 1i * randn(K, 1);  f = randn(N) + 1i * randn(N);
    calls = {'adjoint', @() nufft2_adjoint(x1, x2, d, N, N), @() planes_nufft2_adjoint(x1, x2, d, N, N);
             'forward', @() nufft2_forward(x1, x2, f), @() planes_nufft2_forward(x1, x2, f)};
    for c = 1:rows(calls)
      [name, a, b] = calls{c, :};
      same = isequal(a(), b());
      ta = zeros(rounds, 1);  tb = zeros(rounds, 1);
      for r = 1:rounds
        t0 = tic();  a();  ta(r) = toc(t0);
        t0 = tic();  b();  tb(r) = toc(t0);
      end
      printf('| %s | %d | %s | %.4f (%.4f-%.4f) | %.4f (%.4f-%.4f) | %.3f | %s |\n', name, N, ...
             getenv('OMP_NUM_THREADS'), median(ta), min(ta), max(ta), median(tb), min(tb), ...
             max(tb), median(ta) / median(tb), mat2str(same));
    end
  end
end
