function host_fft_layout(sizes, rounds)
%HOST_FFT_LAYOUT  The host's FFT arrays: separate planes or interleaved.
%
%   host_fft_layout            grids 512^2 and 2048^2 (N = 256, 1024), 9 rounds
%   host_fft_layout(sizes, rounds)
%
%   Builds bench/host_fft_layout.cpp twice with mkoctfile (the
%   separate-plane API of the modules, and the interleaved API, -R2018a)
%   into a temporary folder, then times, round by round in turn, Octave's
%   ifft2 of the grid alone and each module's host call ifft2 with the
%   request for the result's values, and prints medians (markdown).  The
%   host's FFT threads follow OMP_NUM_THREADS (fftw('threads') is set to
%   it).  The two results must be the same bits.
  if nargin < 1, sizes = [512 2048]; end
  if nargin < 2, rounds = 9; end
  here = fileparts(mfilename('fullpath'));
  out = tempname();
  mkdir(out);
  cleanup = onCleanup(@() remove_folder(out));
  src = fullfile(here, 'host_fft_layout.cpp');
  saved = getenv('CXXFLAGS');
  setenv('CXXFLAGS', '-std=c++17 -O2');
  [t1, s1] = mkoctfile('--mex', '-o', fullfile(out, 'fft_separate.mex'), src);
  [t2, s2] = mkoctfile('--mex', '-R2018a', '-o', fullfile(out, 'fft_interleaved.mex'), src);
  setenv('CXXFLAGS', saved);
  if s1 != 0 || s2 != 0, error('host_fft_layout: build failed:\n%s%s', t1, t2); end
  addpath(out);
  threads = str2double(getenv('OMP_NUM_THREADS'));
  if isnan(threads), threads = nproc(); end
  fftw('threads', threads);
  printf('| grid | FFT threads | ifft2 alone | separate: call + planes | interleaved: call + values | saved |\n');
  printf('|---|---|---|---|---|---|\n');
  for M = sizes
    [~, Ssep] = fft_separate(M, M);
    [~, Sint] = fft_interleaved(M, M);
    assert(isequal(Ssep, Sint), 'the two layouts give different results');
    X = Ssep;  % a complex grid of the same size for ifft2 alone
    alone = zeros(rounds, 1);  sep = zeros(rounds, 3);  int = zeros(rounds, 3);
    for r = 1:rounds
      tic; Y = ifft2(X); alone(r) = toc; clear Y
      sep(r, :) = fft_separate(M, M);
      int(r, :) = fft_interleaved(M, M);
    end
    ms = @(x) 1e3 * median(x);
    printf('| %d^2 | %d | %.1f ms | %.1f + %.1f = %.1f ms | %.1f + %.1f = %.1f ms | %.1f ms |\n', ...
           M, threads, ms(alone), ms(sep(:, 2)), ms(sep(:, 3)), ms(sep(:, 2) + sep(:, 3)), ...
           ms(int(:, 2)), ms(int(:, 3)), ms(int(:, 2) + int(:, 3)), ...
           ms(sep(:, 2) + sep(:, 3)) - ms(int(:, 2) + int(:, 3)));
  end
  rmpath(out);
  clear fft_separate fft_interleaved
end

function remove_folder(out)
  confirm_recursive_rmdir(false);
  rmdir(out, 's');
end
