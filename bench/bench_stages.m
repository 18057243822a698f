function bench_stages(threads, quick)
%BENCH_STAGES  Prints the stage budget of the transform calls (markdown).
%
%   bench_stages(threads, quick)
%
%   Runs nufft2_adjoint and nufft2_forward from a build made with
%   GAUSSGRID_STAGE_TIMING (each call prints the time of each of its
%   stages), N1 = N2 = N (256 and 1024; 256 only when quick), K = 10^6
%   uniform points (10^5 when quick), default tol, and prints per call the
%   median of every stage over several calls, its share of the call and
%   whether it runs on the threads.  threads sets the host's FFT threads;
%   the modules' threads come from OMP_NUM_THREADS.

  fftw('threads', threads);
  if (quick)
    sizes = 256;  K = 1e5;  reps = 3;
  else
    sizes = [256 1024];  K = 1e6;  reps = 5;
  end
  % Where each stage runs: on the modules' threads, on the calling thread,
  % or inside the host.
  where = struct('arguments', 'host (planes of complex arguments), then threads (checks)', 'grid', 'host (new array)', 'order', 'threads (fft road) / host sort', ...
                 'reduction', 'threads', 'spreading', 'threads', 'shift', 'threads', ...
                 'host', 'host (FFT on its threads, plane copies serial)', ...
                 'deconvolution', 'threads', 'precompensation', 'threads', ...
                 'interpolation', 'threads', 'scatter', 'threads', 'release', 'host');
  rand('state', 7);  randn('state', 7);
  printf('| call | N | stage | ms | share | runs on |\n|---|---|---|---|---|---|\n');
  for N = sizes
    x1 = (rand(K, 1) - 0.5) * N;  x2 = (rand(K, 1) - 0.5) * N;
    d = randn(K, 1) + 1i * randn(K, 1);  f = randn(N) + 1i * randn(N);
    calls = {'nufft2_adjoint', @() nufft2_adjoint(x1, x2, d, N, N);
             'nufft2_forward', @() nufft2_forward(x1, x2, f)};
    for c = 1:rows(calls)
      [name, call] = calls{c, :};
      stages = {};  ms = [];
      for r = 0:reps
        text = evalc('call();');
        line = regexp(text, ['gaussgrid-stages ' name ' ([^\n]*)'], 'tokens', 'once');
        if (isempty(line))
          error('bench_stages: %s printed no stage times (not a GAUSSGRID_STAGE_TIMING build?)', name);
        end
        words = strsplit(strtrim(line{1}), ' ');
        if (r == 0)  % the first call loads the module and warms its scratch
          stages = words(1:2:end);  ms = zeros(reps, numel(stages));
          continue;
        end
        ms(r, :) = str2double(words(2:2:end));
      end
      med = median(ms, 1);
      total = sum(med);
      for s = 1:numel(stages)
        printf('| %s | %d | %s | %.1f | %.0f%% | %s |\n', name, N, stages{s}, med(s), ...
               100 * med(s) / total, where.(stages{s}));
      end
      printf('| %s | %d | **total** | %.1f | 100%% | |\n', name, N, total);
    end
  end
  printf('\n');
end
