function bench_targets(outfile, label, quick)
%BENCH_TARGETS  Times the transform calls of the thread targets, in this process.
%
%   bench_targets(outfile, label, quick)
%
%   Times nufft2_adjoint and nufft2_forward at N1 = N2 = N (256 and 1024;
%   256 alone when quick), K = 10^6 uniform points (10^5 when quick),
%   default tol: the median of several calls on inputs made once, after a
%   warm call.  Appends one tab-separated row per call to outfile:
%     label  call  N  K  seconds  vector-path
%   The modules' threads come from OMP_NUM_THREADS and their vector path
%   from the CPU (or GAUSSGRID_SIMD), both fixed for the process, so each
%   setting runs in a process of its own; scripts/bench alternates them
%   and bench_targets_report pairs the rounds.

  threads = str2double(getenv('OMP_NUM_THREADS'));
  if (isnan(threads))
    threads = nproc();
  end
  fftw('threads', threads);
  if (quick)
    sizes = 256;  K = 1e5;  reps = 3;
  else
    sizes = [256 1024];  K = 1e6;  reps = 5;
  end
  f = fopen(outfile, 'a');
  if (f < 0)
    error('bench_targets: cannot write %s', outfile);
  end
  cleanup = onCleanup(@() fclose(f));
  paths = struct('nufft2_adjoint', path_of('nufft2_adjoint'), ...
                 'nufft2_forward', path_of('nufft2_forward'));
  rand('state', 42);  randn('state', 42);
  for N = sizes
    xi1 = (rand(K, 1) - 0.5) * N;  xi2 = (rand(K, 1) - 0.5) * N;
    d = complex(randn(K, 1), randn(K, 1));  g = complex(randn(N), randn(N));
    calls = {'nufft2_adjoint', @() nufft2_adjoint(xi1, xi2, d, N, N);
             'nufft2_forward', @() nufft2_forward(xi1, xi2, g)};
    for c = 1:rows(calls)
      [name, call] = calls{c, :};
      call();
      t = zeros(reps, 1);
      for r = 1:reps
        t0 = tic();  call();  t(r) = toc(t0);
      end
      fprintf(f, '%s\t%s\t%d\t%d\t%.6f\t%s\n', label, name, N, K, median(t), paths.(name));
    end
  end
end

% The vector path a module reports for its kernel family.
function p = path_of(name)
  p = 'unknown';
  try
    text = feval(name, '-info');
    tok = regexp(text, '(?m)^(?:vector path|vector unit|unit)[^:\n]*: *([^\n]*)$', 'tokens', 'once');
    if (! isempty(tok))
      p = strtrim(tok{1});
    end
  catch
  end
end
