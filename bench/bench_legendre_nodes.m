function bench_legendre_nodes()
%BENCH_LEGENDRE_NODES  Times legendre_nodes against the eigenvalue method.
%
%   Prints, for n from 10 to 10^6, the median time of legendre_nodes(n) and
%   its time per node (flat above n = 100: O(n)), and for n up to 2000 the
%   median time of the eigenvalue (Golub-Welsch) method, eig of the n x n
%   Jacobi matrix, which costs O(n^2) and more.  Wall-clock figures: noisy
%   on a shared machine, so each is the median of several runs, the two
%   methods taken in turn.  Run with the toolbox on the path:
%     octave-cli --eval "addpath('toolbox'); addpath('bench'); bench_legendre_nodes"
  printf('%9s %12s %14s %12s\n', 'n', 'nodes (s)', 'per node (us)', 'eig (s)');
  for n = [10 100 101 1000 2000 1e4 1e5 1e6]
    runs = 5 + 10 * (n <= 1e4) - 3 * (n >= 1e6);
    t = zeros(runs, 1);
    g = nan(runs, 1);
    for r = 1:runs
      tic;
      legendre_nodes(n);
      t(r) = toc;
      if n <= 2000
        tic;
        b = (1:n-1) ./ sqrt(4 * (1:n-1).^2 - 1);
        [V, D] = eig(diag(b, 1) + diag(b, -1));
        x = diag(D);  w = 2 * V(1, :)'.^2;
        g(r) = toc;
      end
    end
    printf('%9d %12.4f %14.2f %12.4f\n', n, median(t), 1e6 * median(t) / n, median(g));
  end
end
