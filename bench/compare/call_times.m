% call_times(dir, label): whole-call medians at N = 256, K = 1e6 (default tol and 1e-5).
function call_times(dir, label)
  addpath(dir);
  N = 256; K = 1e6; reps = 5;
  rand('seed', 3);
  x1 = (rand(K, 1) - 0.5) * N;  x2 = (rand(K, 1) - 0.5) * N;
  d = complex(rand(K, 1), rand(K, 1));  f = complex(rand(N), rand(N));
  out = '';
  for tol = {[], 1e-5}
    ta = zeros(reps, 1); tf = ta;
    for r = 1:reps
      tic; F = nufft2_adjoint(x1, x2, d, N, N, tol{1}); ta(r) = toc;
      tic; t = nufft2_forward(x1, x2, f, tol{1}); tf(r) = toc;
    end
    out = [out sprintf('  tol %-7s adjoint %.3f s  forward %.3f s', num2str(tol{1}), median(ta), median(tf))];
  end
  printf('%-22s%s\n', label, out);
end
