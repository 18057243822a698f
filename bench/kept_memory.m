function kept_memory(dir, counts, N, reps)
%KEPT_MEMORY  What the transforms keep between calls, and their call times.
%
%   kept_memory(dir, counts, N, reps)
%
%   For each transform in dir and each K in counts (uniform points on an
%   N x N grid, the default tol): reps calls, then clear of the module.
%   Prints the median and the fastest call, and the resident memory that the
%   clear gives back, which is what the module kept between calls (the warm
%   scratch, capped by GAUSSGRID_KEEP_MB).  Linux only (/proc/self/status).
%   Run each setting in its own process, OMP_NUM_THREADS fixed.
  addpath(dir);
  fftw('threads', 1);
  rss = @() sscanf(regexp(fileread('/proc/self/status'), 'VmRSS:\s*(\d+)', 'tokens', 'once'){1}, '%d') / 1024;
  for fn = {'nufft2_adjoint', 'nufft2_forward'}
    for K = counts
      rand('state', 1);  randn('state', 1);
      x1 = (rand(K, 1) - 0.5) * N;  x2 = (rand(K, 1) - 0.5) * N;
      d = complex(randn(K, 1), randn(K, 1));  f = complex(randn(N), randn(N));
      clear(fn{1});
      if strcmp(fn{1}, 'nufft2_adjoint')
        call = @() nufft2_adjoint(x1, x2, d, N, N);
      else
        call = @() nufft2_forward(x1, x2, f);
      end
      t = zeros(1, reps);
      for r = 1:reps
        tic;  out = call();  t(r) = toc;
        clear out;
      end
      before = rss();
      clear call;  % the handle keeps the module loaded
      clear(fn{1});
      printf('%s K = %g, N = %d: median %.1f ms (fastest %.1f), kept between calls %.0f MB\n', ...
             fn{1}, K, N, 1e3 * median(t), 1e3 * min(t), before - rss());
    end
  end
end
