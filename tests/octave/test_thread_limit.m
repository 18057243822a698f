% Large transform calls with whatever thread request the environment makes:
% the suite also runs this with OMP_NUM_THREADS=1000 in an address space of
% 3 GB, where asking the OpenMP runtime for that many threads ends Octave.
% The calls must return correct results.
function test_thread_limit
  % The host's own FFT follows OMP_NUM_THREADS too and cannot start 1000
  % threads in that space either: pin it.
  fftw('threads', 1);
  rand('seed', 4);
  K = 2e6;  N = 512;
  x1 = (rand(K, 1) - 0.5) * N;  x2 = (rand(K, 1) - 0.5) * N;
  y = complex(rand(K, 1) - 0.5, rand(K, 1) - 0.5);
  g = nufft2_adjoint(x1, x2, y, N, N);
  assert(isequal(size(g), [N N]) && all(isfinite(g(:))));
  f = nufft2_forward(x1, x2, g);
  assert(isequal(size(f), [K 1]) && all(isfinite(f)));
  % A small call on the same process against the exact sum.
  h = nufft2_adjoint(x1(1:50), x2(1:50), y(1:50), 12, 10);
  e = direct_adjoint(x1(1:50), x2(1:50), y(1:50), 12, 10);
  assert(max(abs(h(:) - e(:))) <= 1e-10 * max(abs(e(:))));
  printf('thread limit: calls on %d x %d with K = %d returned\n', N, N, K);
end
